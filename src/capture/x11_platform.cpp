#include "capture/x11_platform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "capture/x11_pixels.h"

namespace vesk {

namespace {

// A write to a server that has gone raises SIGPIPE, which would end the
// process: while XCB talks to the server the signal is held back, and one
// that the talk raised is taken off again before it is let through.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHold() {
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const struct timespec zero = {0, 0};
        while (sigtimedwait(&pipe_, nullptr, &zero) == -1 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
};

// A server that refuses the connection gives its reason, and libxcb writes
// it straight to stderr: while connecting, stderr goes to a pipe, and the
// reason becomes part of the one line that tells why the display is not
// there.
class StderrCapture {
 public:
  StderrCapture() {
    if (pipe(fds_) != 0) return;
    fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(fds_[1], STDERR_FILENO) < 0) Restore();
  }
  ~StderrCapture() {
    Restore();
    if (fds_[0] >= 0) close(fds_[0]);
  }
  // What was written, on one line, without trailing blanks.
  std::string Text() {
    Restore();
    std::string text;
    if (fds_[0] < 0) return text;
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    char buffer[512];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0 && text.size() < 4096) {
      text.append(buffer, static_cast<size_t>(n));
    }
    for (char& ch : text) {
      if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

 private:
  void Restore() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
    if (fds_[1] >= 0) {
      close(fds_[1]);
      fds_[1] = -1;
    }
  }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

// Ends a talk with the X server that does not answer in time. XCB waits for
// a reply without a limit; a thread of the watchdog's own watches the clock
// while a talk lasts and, once it has waited `timeout` since the talk began
// or last heard from the server, shuts the connection's socket down: XCB's
// wait then ends and the connection counts as broken from then on.
class Watchdog {
 public:
  Watchdog() = default;
  ~Watchdog() { Stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Watches the socket `fd` from now on (the thread starts at the first talk).
  void Watch(int fd, std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> lock(m_);
    fd_ = fd;
    timeout_ = timeout;
  }

  // A talk begins (talks may nest; the outermost one counts).
  void Begin() {
    std::lock_guard<std::mutex> lock(m_);
    if (fd_ < 0) return;
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    if (depth_++ == 0) deadline_ = std::chrono::steady_clock::now() + timeout_;
    cv_.notify_all();
  }
  // The server answered: its next answer has the whole timeout again.
  void Heard() {
    std::lock_guard<std::mutex> lock(m_);
    if (depth_ > 0) deadline_ = std::chrono::steady_clock::now() + timeout_;
  }
  void End() {
    std::lock_guard<std::mutex> lock(m_);
    if (depth_ > 0) --depth_;
    cv_.notify_all();
  }
  bool Fired() const {
    std::lock_guard<std::mutex> lock(m_);
    return fired_;
  }
  // Ends the thread; the socket is not touched again.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
      fd_ = -1;
      cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(m_);
    while (!stop_) {
      if (depth_ == 0 || fired_) {
        cv_.wait(lock);
      } else if (std::chrono::steady_clock::now() >= deadline_) {
        fired_ = true;
        shutdown(fd_, SHUT_RDWR);
      } else {
        cv_.wait_until(lock, deadline_);
      }
    }
  }

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::thread thread_;
  int fd_ = -1;
  std::chrono::milliseconds timeout_{0};
  std::chrono::steady_clock::time_point deadline_;
  int depth_ = 0;
  bool fired_ = false;
  bool stop_ = false;
};

// One talk with the server: SIGPIPE held back, and the watchdog watching.
class Talk {
 public:
  explicit Talk(Watchdog& watchdog) : watchdog_(watchdog) { watchdog_.Begin(); }
  ~Talk() { watchdog_.End(); }
  Talk(const Talk&) = delete;
  Talk& operator=(const Talk&) = delete;

 private:
  SigpipeHold hold_;
  Watchdog& watchdog_;
};

// "5", "0.5", "2.25": a timeout in seconds as the messages say it.
std::string Seconds(std::chrono::milliseconds timeout) {
  const long long ms = timeout.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%03lld", ms % 1000);
    std::string f = frac;
    while (f.back() == '0') f.pop_back();
    text += f;
  }
  return text;
}

// Replies are malloc'ed by XCB and freed with free().
template <typename T>
struct Reply {
  T* p = nullptr;
  Reply() = default;
  explicit Reply(T* reply) : p(reply) {}
  ~Reply() { std::free(p); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Bands of rows of at most this many bytes are read at a time, so that the
// shared segment and a plain GetImage reply stay small on huge screens.
constexpr size_t kBandBytes = size_t{16} << 20;
// Plain GetImage reads bands of this size, this many requests ahead.
constexpr size_t kPlainBandBytes = size_t{256} << 10;
constexpr int32_t kPlainInFlight = 4;
// An image or display copy of at least this many bytes, in the layout the
// searches read, borrows the shared segment the server wrote it into; a
// smaller one is copied out of it.
constexpr size_t kLendBytes = size_t{64} << 10;
// Shared segments kept: one that an image may borrow, one for the reads made
// while it is lent.
constexpr int kSegments = 2;

const char* ConnectionErrorText(int code) {
  switch (code) {
    case XCB_CONN_ERROR: return "the connection failed";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension is not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "a request was too long";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name does not parse";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the display has no such screen";
    default: return "the connection failed";
  }
}

// Shared memory works only when the server runs on this machine: a Unix
// socket, or TCP to a loopback address.
bool LocalConnection(xcb_connection_t* c) {
  struct sockaddr_storage addr;
  socklen_t len = sizeof addr;
  if (getsockname(xcb_get_file_descriptor(c),
                  reinterpret_cast<struct sockaddr*>(&addr), &len) != 0) {
    return false;
  }
  if (addr.ss_family == AF_UNIX) return true;
  struct sockaddr_storage peer;
  len = sizeof peer;
  if (getpeername(xcb_get_file_descriptor(c),
                  reinterpret_cast<struct sockaddr*>(&peer), &len) != 0) {
    return false;
  }
  if (peer.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const struct sockaddr_in*>(&peer);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const struct sockaddr_in6*>(&peer);
    if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) return true;
    return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

// A SysV shared-memory segment attached here and by the server. The server's
// side is detached by the platform (while the connection lasts); ours goes
// with the last holder: the platform's pool, or a screen image borrowing it.
struct Segment {
  xcb_shm_seg_t id = 0;
  void* addr = nullptr;
  size_t capacity = 0;
  Segment() = default;
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;
  ~Segment() {
    if (addr != nullptr) shmdt(addr);
  }
};

struct Span {
  int64_t first;  // inclusive
  int64_t end;    // exclusive
};

Span Intersect(int64_t first, int64_t length, int64_t limit) {
  Span s{first < 0 ? 0 : first, first + length};
  if (s.end > limit) s.end = limit;
  if (s.end < s.first) s.end = s.first;
  return s;
}

}  // namespace

struct X11Platform::State {
  xcb_connection_t* c = nullptr;
  std::string name;
  xcb_window_t root = 0;
  int depth = 0;
  int bitsPerPixel = 0;
  int scanlinePad = 32;
  X11PixelConverter converter;

  // The root window's size, and the screen: the primary monitor's rectangle
  // in root coordinates, or the whole root.
  int32_t rootWidth = 0, rootHeight = 0;
  int32_t originX = 0, originY = 0;
  int32_t screenWidth = 0, screenHeight = 0;
  std::string screenSource;
  bool geometryDirty = true;

  int randrMinor = -1;  // -1: no RandR
  uint8_t randrEventBase = 0;

  bool shm = false;  // reading through MIT-SHM
  // A segment is free when the pool holds the only reference; at most one
  // is lent to a screen image at a time, so a read always finds a free one.
  std::shared_ptr<Segment> segments[kSegments];

  std::chrono::milliseconds timeout{0};
  Watchdog watchdog;

  ~State() {
    if (c == nullptr) return;
    {
      Talk talk(watchdog);
      ReleaseSegments();
    }
    // The watchdog lets go of the socket before it is closed.
    watchdog.Stop();
    SigpipeHold hold;
    xcb_disconnect(c);
  }

  bool Broken() const { return xcb_connection_has_error(c) != 0; }

  static bool Free(const std::shared_ptr<Segment>& segment) {
    return segment && segment.use_count() == 1;
  }

  bool AnyLent() const {
    for (const auto& segment : segments) {
      if (segment && segment.use_count() > 1) return true;
    }
    return false;
  }

  // The server lets go of the segment; a screen image that borrows it keeps
  // our mapping until it drops it.
  void Detach(std::shared_ptr<Segment>& segment) {
    if (!segment) return;
    if (!Broken()) {
      Talk talk(watchdog);
      xcb_shm_detach(c, segment->id);
      xcb_flush(c);
    }
    segment.reset();
  }

  void ReleaseSegments() {
    for (auto& segment : segments) Detach(segment);
  }

  // A free segment of at least `bytes`: one of the pool, else a free one
  // replaced by a larger one, else a new one. Null when none can be made.
  Segment* SegmentFor(size_t bytes) {
    for (auto& segment : segments) {
      if (Free(segment) && segment->capacity >= bytes) return segment.get();
    }
    std::shared_ptr<Segment>* slot = nullptr;
    for (auto& segment : segments) {
      if (Free(segment)) slot = &segment;
    }
    for (auto& segment : segments) {
      if (slot == nullptr && !segment) slot = &segment;
    }
    if (slot == nullptr) return nullptr;
    Detach(*slot);
    *slot = MakeSegment(bytes);
    return slot->get();
  }

  std::shared_ptr<Segment> Owner(const Segment* segment) const {
    for (const auto& s : segments) {
      if (s.get() == segment) return s;
    }
    return nullptr;
  }

  // A segment attached here and by the server. It is marked for removal
  // before the server is asked to attach it (Linux lets a marked segment be
  // attached while it is attached somewhere), so that it goes away with the
  // last detach whenever either side dies, even while the server has not
  // answered the attach yet.
  std::shared_ptr<Segment> MakeSegment(size_t bytes) {
    const size_t unit = size_t{1} << 20;
    const size_t capacity = (bytes + unit - 1) / unit * unit;
    const int id = shmget(IPC_PRIVATE, capacity, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* addr = shmat(id, nullptr, 0);
    shmctl(id, IPC_RMID, nullptr);
    if (addr == reinterpret_cast<void*>(-1)) return nullptr;
    auto segment = std::make_shared<Segment>();
    segment->addr = addr;
    const xcb_shm_seg_t s = xcb_generate_id(c);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, s, static_cast<uint32_t>(id), 0));
    if (error != nullptr || Broken()) {
      std::free(error);
      return nullptr;
    }
    segment->id = s;
    segment->capacity = capacity;
    return segment;
  }

  void PollEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const uint8_t type = e->response_type & 0x7F;
      if (type == XCB_CONFIGURE_NOTIFY ||
          (randrMinor >= 0 && (type == randrEventBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                               type == randrEventBase + XCB_RANDR_NOTIFY))) {
        geometryDirty = true;
      }
      std::free(e);
    }
  }

  // The primary monitor through RandR 1.5 monitors, or 1.3 outputs; false
  // when the server names no primary that shows anything.
  bool QueryPrimary(int32_t& x, int32_t& y, int32_t& w, int32_t& h, std::string& what) {
    if (randrMinor >= 5) {
      Reply<xcb_randr_get_monitors_reply_t> r(
          xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
      if (!r) return false;
      for (auto it = xcb_randr_get_monitors_monitors_iterator(r.p); it.rem;
           xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* m = it.data;
        if (!m->primary || m->width == 0 || m->height == 0) continue;
        x = m->x; y = m->y; w = m->width; h = m->height;
        what = "RandR primary monitor " + AtomName(m->name);
        return true;
      }
      return false;
    }
    if (randrMinor >= 3) {
      Reply<xcb_randr_get_output_primary_reply_t> p(xcb_randr_get_output_primary_reply(
          c, xcb_randr_get_output_primary(c, root), nullptr));
      if (!p || p->output == XCB_NONE) return false;
      Reply<xcb_randr_get_output_info_reply_t> o(xcb_randr_get_output_info_reply(
          c, xcb_randr_get_output_info(c, p->output, XCB_CURRENT_TIME), nullptr));
      if (!o || o->crtc == XCB_NONE) return false;
      Reply<xcb_randr_get_crtc_info_reply_t> k(xcb_randr_get_crtc_info_reply(
          c, xcb_randr_get_crtc_info(c, o->crtc, XCB_CURRENT_TIME), nullptr));
      if (!k || k->width == 0 || k->height == 0) return false;
      x = k->x; y = k->y; w = k->width; h = k->height;
      what = "RandR primary output " +
             std::string(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(o.p)),
                         static_cast<size_t>(xcb_randr_get_output_info_name_length(o.p)));
      return true;
    }
    return false;
  }

  std::string AtomName(xcb_atom_t atom) {
    Reply<xcb_get_atom_name_reply_t> r(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
    if (!r) return "?";
    return std::string(xcb_get_atom_name_name(r.p),
                       static_cast<size_t>(xcb_get_atom_name_name_length(r.p)));
  }

  // The part of a monitor that lies on the root window (a monitor may be
  // defined larger than the root, or beside it); false when none does.
  bool ClampToRoot(int32_t& x, int32_t& y, int32_t& w, int32_t& h, std::string& what) const {
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + w, rootWidth);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + h, rootHeight);
    if (x1 <= x0 || y1 <= y0) return false;
    if (x0 != x || y0 != y || x1 - x0 != w || y1 - y0 != h) {
      what += " (" + std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) +
              "+" + std::to_string(y) + ", cut to the root window)";
    }
    x = static_cast<int32_t>(x0);
    y = static_cast<int32_t>(y0);
    w = static_cast<int32_t>(x1 - x0);
    h = static_cast<int32_t>(y1 - y0);
    return true;
  }

  // Reads the geometry again when an event said it changed.
  bool Refresh() {
    if (Broken()) return false;
    PollEvents();
    if (!geometryDirty) return true;
    Reply<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (!g) return false;
    rootWidth = g->width;
    rootHeight = g->height;
    int32_t x = 0, y = 0, w = 0, h = 0;
    std::string what;
    if (QueryPrimary(x, y, w, h, what) && ClampToRoot(x, y, w, h, what)) {
      originX = x; originY = y; screenWidth = w; screenHeight = h;
      screenSource = what;
    } else {
      originX = 0; originY = 0; screenWidth = rootWidth; screenHeight = rootHeight;
      screenSource = "the root window (no RandR primary monitor)";
    }
    geometryDirty = false;
    return !Broken();
  }

  size_t RowBytes(int32_t width) const {
    const size_t bits = static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel);
    const size_t pad = static_cast<size_t>(scanlinePad);
    return (bits + pad - 1) / pad * pad / 8;
  }

  // Reads root rows [y, y + h) of columns [x, x + w), all on the root, into
  // dst (rows dstStride pixels apart).
  bool ReadRoot(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* dst,
                size_t dstStride) {
    const size_t rowBytes = RowBytes(w);
    if (!shm) return ReadPlain(x, y, w, h, rowBytes, dst, dstStride);
    const int32_t bandRows =
        static_cast<int32_t>(std::max<size_t>(1, std::min<size_t>(kBandBytes / rowBytes, 65535)));
    for (int32_t done = 0; done < h;) {
      const int32_t rows = std::min(bandRows, h - done);
      if (!ReadBand(x, y + done, w, rows, rowBytes,
                    dst + static_cast<size_t>(done) * dstStride, dstStride)) {
        return false;
      }
      watchdog.Heard();
      done += rows;
    }
    return true;
  }

  enum class ShmRead { kDone, kFailed, kOff };

  // Reads root rows [y, y + rows) of columns [x, x + w), all on the root,
  // through MIT-SHM into a free segment (`into`). kFailed: the read failed
  // (the connection broke, or the root shrank since the geometry was read);
  // kOff: the server refuses shared memory, and plain reads serve from now
  // on.
  ShmRead ReadShm(int32_t x, int32_t y, int32_t w, int32_t rows, size_t rowBytes,
                  Segment*& into) {
    into = SegmentFor(rowBytes * static_cast<size_t>(rows));
    if (into == nullptr) {
      ReleaseSegments();
      shm = false;
      return ShmRead::kOff;
    }
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_shm_get_image_reply_t> r(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                          static_cast<uint16_t>(w), static_cast<uint16_t>(rows),
                          ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, into->id, 0),
        &error));
    if (r && error == nullptr) return ShmRead::kDone;
    const bool match = error != nullptr && error->error_code == XCB_MATCH;
    std::free(error);
    if (Broken()) return ShmRead::kFailed;
    if (match) {
      geometryDirty = true;
      return ShmRead::kFailed;
    }
    ReleaseSegments();
    shm = false;
    return ShmRead::kOff;
  }

  bool ReadBand(int32_t x, int32_t y, int32_t w, int32_t rows, size_t rowBytes,
                uint32_t* dst, size_t dstStride) {
    if (shm) {
      Segment* segment = nullptr;
      switch (ReadShm(x, y, w, rows, rowBytes, segment)) {
        case ShmRead::kDone:
          converter.Convert(static_cast<const uint8_t*>(segment->addr), rowBytes, w,
                            rows, dst, dstStride);
          return true;
        case ShmRead::kFailed:
          return false;
        case ShmRead::kOff:
          break;
      }
    }
    return ReadPlain(x, y, w, rows, rowBytes, dst, dstStride);
  }

  // The screen rectangle (`width` x `height`) as the server wrote it into a
  // segment, its rows width * 4 bytes apart, for the caller to lend: when
  // the server's layout is the one the searches read, the rectangle lies
  // wholly on the root and in one band, it is worth lending and no other
  // copy borrows a segment. Null when it is not read so; `failed` then says
  // whether the read failed (rather than being left to the copy).
  std::shared_ptr<Segment> ReadInPlace(int32_t left, int32_t top, int32_t width,
                                       int32_t height, bool& failed) {
    failed = false;
    if (!shm || !converter.InPlace() || AnyLent()) return nullptr;
    const size_t rowBytes = RowBytes(width);
    const size_t bytes = rowBytes * static_cast<size_t>(height);
    if (rowBytes != static_cast<size_t>(width) * 4u || bytes < kLendBytes ||
        bytes > kBandBytes || height > 65535) {
      return nullptr;
    }
    const int64_t x = int64_t{left} + originX;
    const int64_t y = int64_t{top} + originY;
    if (x < 0 || y < 0 || x + width > rootWidth || y + height > rootHeight) return nullptr;
    Segment* segment = nullptr;
    switch (ReadShm(static_cast<int32_t>(x), static_cast<int32_t>(y), width, height,
                    rowBytes, segment)) {
      case ShmRead::kDone:
        return Owner(segment);
      case ShmRead::kFailed:
        failed = true;
        return nullptr;
      case ShmRead::kOff:
        return nullptr;
    }
    return nullptr;
  }

  // Plain GetImage in small bands, a few requests in flight: a large reply
  // would be a fresh allocation of its whole size, page faults and all, on
  // every read.
  bool ReadPlain(int32_t x, int32_t y, int32_t w, int32_t h, size_t rowBytes,
                 uint32_t* dst, size_t dstStride) {
    const int32_t bandRows = static_cast<int32_t>(
        std::max<size_t>(1, std::min<size_t>(kPlainBandBytes / rowBytes, 65535)));
    const int32_t bands = (h + bandRows - 1) / bandRows;
    xcb_get_image_cookie_t inFlight[kPlainInFlight];
    int32_t sent = 0, received = 0;
    bool ok = true;
    while (received < bands) {
      while (ok && sent < bands && sent - received < kPlainInFlight) {
        const int32_t top = sent * bandRows;
        inFlight[sent % kPlainInFlight] = xcb_get_image(
            c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(x),
            static_cast<int16_t>(y + top), static_cast<uint16_t>(w),
            static_cast<uint16_t>(std::min(bandRows, h - top)), ~0u);
        ++sent;
      }
      if (received == sent) break;
      const xcb_get_image_cookie_t cookie = inFlight[received % kPlainInFlight];
      const int32_t top = received * bandRows;
      const int32_t rows = std::min(bandRows, h - top);
      ++received;
      if (!ok) {
        xcb_discard_reply(c, cookie.sequence);
        continue;
      }
      xcb_generic_error_t* error = nullptr;
      Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(c, cookie, &error));
      if (error != nullptr) {
        if (error->error_code == XCB_MATCH) geometryDirty = true;
        std::free(error);
        ok = false;
        continue;
      }
      if (!r || static_cast<size_t>(xcb_get_image_data_length(r.p)) <
                    rowBytes * static_cast<size_t>(rows)) {
        ok = false;
        continue;
      }
      watchdog.Heard();
      converter.Convert(xcb_get_image_data(r.p), rowBytes, w, rows,
                        dst + static_cast<size_t>(top) * dstStride, dstStride);
    }
    return ok && !Broken();
  }

  // Copies the screen rectangle (left, top, width x height) into dst (rows
  // dstStride pixels apart); the part off the root window is black.
  bool Read(int32_t left, int32_t top, int32_t width, int32_t height,
            uint32_t* dst, size_t dstStride) {
    Talk talk(watchdog);
    if (!Refresh()) return false;
    const Span xs = Intersect(int64_t{left} + originX, width, rootWidth);
    const Span ys = Intersect(int64_t{top} + originY, height, rootHeight);
    // Black where the rectangle lies off the root; the root's part is read
    // over whatever the buffer holds.
    const bool none = xs.end == xs.first || ys.end == ys.first;
    const int64_t x0 = none ? width : xs.first - (int64_t{left} + originX);
    const int64_t x1 = none ? width : xs.end - (int64_t{left} + originX);
    const int64_t y0 = none ? height : ys.first - (int64_t{top} + originY);
    const int64_t y1 = none ? height : ys.end - (int64_t{top} + originY);
    for (int64_t row = 0; row < height; ++row) {
      uint32_t* line = dst + static_cast<size_t>(row) * dstStride;
      if (none || row < y0 || row >= y1) {
        std::memset(line, 0, static_cast<size_t>(width) * 4);
        continue;
      }
      if (x0 > 0) std::memset(line, 0, static_cast<size_t>(x0) * 4);
      if (x1 < width) std::memset(line + x1, 0, static_cast<size_t>(width - x1) * 4);
    }
    if (none) return !Broken();
    const size_t offset =
        static_cast<size_t>(ys.first - (int64_t{top} + originY)) * dstStride +
        static_cast<size_t>(xs.first - (int64_t{left} + originX));
    return ReadRoot(static_cast<int32_t>(xs.first), static_cast<int32_t>(ys.first),
                    static_cast<int32_t>(xs.end - xs.first),
                    static_cast<int32_t>(ys.end - ys.first), dst + offset, dstStride);
  }
};

namespace {

// xcb_connect on a thread of its own, so that a server that takes the
// connection and never sends its setup cannot hold the caller: after the
// timeout the caller goes on, and a connection that comes later is closed
// by the thread.
class Connecting {
 public:
  // The connection, or null with `timedOut` when it did not come in time.
  static xcb_connection_t* Connect(const std::string& display, std::chrono::milliseconds timeout,
                                   int& screenNumber, bool& timedOut) {
    auto state = std::make_shared<Connecting>();
    std::thread([state, display] {
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      int number = 0;
      xcb_connection_t* c = xcb_connect(display.c_str(), &number);
      std::lock_guard<std::mutex> lock(state->m_);
      if (state->abandoned_) {
        xcb_disconnect(c);
        return;
      }
      state->c_ = c;
      state->screen_ = number;
      state->done_ = true;
      state->cv_.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->m_);
    timedOut = !state->cv_.wait_for(lock, timeout, [&] { return state->done_; });
    if (timedOut) {
      state->abandoned_ = true;
      return nullptr;
    }
    screenNumber = state->screen_;
    return state->c_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  bool abandoned_ = false;
  xcb_connection_t* c_ = nullptr;
  int screen_ = 0;
};

}  // namespace

std::string X11Platform::NoAnswer(const std::string& display, std::chrono::milliseconds timeout) {
  return "display '" + display + "' did not answer within " + Seconds(timeout) + " s";
}

std::unique_ptr<X11Platform> X11Platform::Open(const std::string& name,
                                               std::chrono::milliseconds timeout,
                                               std::string& error, bool& timedOut) {
  timedOut = false;
  const char* env = std::getenv("DISPLAY");
  const std::string display = name.empty() ? (env != nullptr ? env : "") : name;
  if (display.empty()) {
    error = "no display: DISPLAY is not set";
    return nullptr;
  }
  auto s = std::make_unique<State>();
  s->name = display;
  s->timeout = timeout;
  int screenNumber = 0;
  std::string refusal;
  {
    StderrCapture capture;
    s->c = Connecting::Connect(display, timeout, screenNumber, timedOut);
    refusal = capture.Text();
  }
  if (timedOut) {
    error = NoAnswer(display, timeout);
    return nullptr;
  }
  if (const int code = xcb_connection_has_error(s->c)) {
    error = "cannot open display '" + display + "': " +
            (refusal.empty() ? ConnectionErrorText(code) : refusal);
    return nullptr;
  }
  s->watchdog.Watch(xcb_get_file_descriptor(s->c), timeout);
  Talk talk(s->watchdog);
  const xcb_setup_t* setup = xcb_get_setup(s->c);
  xcb_screen_t* screen = nullptr;
  for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
    if (screenNumber-- == 0) {
      screen = it.data;
      break;
    }
  }
  if (screen == nullptr) {
    error = "display '" + display + "' has no such screen";
    return nullptr;
  }
  s->root = screen->root;
  s->depth = screen->root_depth;

  const xcb_visualtype_t* visual = nullptr;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual;
       xcb_depth_next(&d)) {
    if (d.data->depth != screen->root_depth) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen->root_visual) {
        visual = v.data;
        break;
      }
    }
  }
  for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == screen->root_depth) {
      s->bitsPerPixel = f.data->bits_per_pixel;
      s->scanlinePad = f.data->scanline_pad;
    }
  }
  if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
    error = "display '" + display + "': the root visual (depth " +
            std::to_string(s->depth) + ") is not TrueColor; only TrueColor screens are read";
    return nullptr;
  }
  X11PixelFormat format;
  format.bitsPerPixel = s->bitsPerPixel;
  format.msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  format.redMask = visual->red_mask;
  format.greenMask = visual->green_mask;
  format.blueMask = visual->blue_mask;
  if (s->scanlinePad <= 0 || s->scanlinePad % 8 != 0 || !s->converter.Init(format)) {
    error = "display '" + display + "': depth " + std::to_string(s->depth) + " at " +
            std::to_string(s->bitsPerPixel) + " bits a pixel is not a layout this reads";
    return nullptr;
  }

  // Size changes of the root and of the monitors arrive as events, so the
  // geometry is read again only when one came.
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(s->c, s->root, XCB_CW_EVENT_MASK, &mask);
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(s->c, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    Reply<xcb_randr_query_version_reply_t> v(xcb_randr_query_version_reply(
        s->c, xcb_randr_query_version(s->c, 1, 5), nullptr));
    if (v && v->major_version == 1) {
      s->randrMinor = static_cast<int>(v->minor_version);
      s->randrEventBase = randr->first_event;
      xcb_randr_select_input(s->c, s->root,
                             XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                 XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
    }
  }
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(s->c, &xcb_shm_id);
  if (shm != nullptr && shm->present && LocalConnection(s->c)) {
    Reply<xcb_shm_query_version_reply_t> v(
        xcb_shm_query_version_reply(s->c, xcb_shm_query_version(s->c), nullptr));
    s->shm = static_cast<bool>(v);
  }
  if (!s->Refresh()) {
    timedOut = s->watchdog.Fired();
    error = timedOut ? NoAnswer(display, timeout)
                     : "display '" + display + "': cannot read the root window's size";
    return nullptr;
  }
  return std::unique_ptr<X11Platform>(new X11Platform(std::move(s)));
}

X11Platform::X11Platform(std::unique_ptr<State> state) : s_(std::move(state)) {}
X11Platform::~X11Platform() = default;

int32_t X11Platform::ScreenWidth() {
  Talk talk(s_->watchdog);
  s_->Refresh();
  return s_->screenWidth;
}

int32_t X11Platform::ScreenHeight() {
  Talk talk(s_->watchdog);
  s_->Refresh();
  return s_->screenHeight;
}

void X11Platform::DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                                int32_t& height) {
  Talk talk(s_->watchdog);
  s_->Refresh();
  left = -s_->originX;
  top = -s_->originY;
  width = s_->rootWidth;
  height = s_->rootHeight;
}

bool X11Platform::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                  int32_t height, uint32_t rasterOperation,
                                  PixelImage& out) {
  (void)rasterOperation;  // X has no layered windows apart from what it shows
  out = PixelImage();
  if (width <= 0 || height <= 0) return false;
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (count > static_cast<uint64_t>(INT32_MAX)) return false;
  {
    Talk talk(s_->watchdog);
    if (!s_->Refresh()) return false;
    bool failed = false;
    if (std::shared_ptr<Segment> segment = s_->ReadInPlace(left, top, width, height, failed)) {
      auto* pixels = static_cast<uint32_t*>(segment->addr);
      out.Hold(width, height, PixelWords(pixels, PixelsRelease(std::move(segment))));
      return true;
    }
    if (failed) return false;
  }
  std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[count]);
  if (!buffer) return false;
  if (!s_->Read(left, top, width, height, buffer.get(), static_cast<size_t>(width))) {
    return false;
  }
  out.Hold(width, height, std::move(buffer));
  return true;
}

bool X11Platform::CopyScreenRect(int32_t left, int32_t top, int32_t width,
                                 int32_t height, uint32_t rasterOperation,
                                 PixelImage& out) {
  (void)rasterOperation;
  out = PixelImage();
  if (width <= 0 || height <= 0 || left < 0 || top < 0) return false;
  {
    // The rectangle must lie on the primary screen as it is now.
    Talk talk(s_->watchdog);
    if (!s_->Refresh() || int64_t{left} + width > s_->screenWidth ||
        int64_t{top} + height > s_->screenHeight) {
      return false;
    }
  }
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
  if (bytes > UINT32_MAX) return false;
  {
    Talk talk(s_->watchdog);
    bool failed = false;
    if (std::shared_ptr<Segment> segment = s_->ReadInPlace(left, top, width, height, failed)) {
      auto* pixels = static_cast<uint32_t*>(segment->addr);
      out.Hold(width, height, PixelWords(pixels, PixelsRelease(std::move(segment))));
      return true;
    }
    if (failed) return false;
  }
  std::unique_ptr<uint32_t[]> buffer(new (std::nothrow) uint32_t[bytes / 4]);
  if (!buffer) return false;
  if (!s_->Read(left, top, width, height, buffer.get(), static_cast<size_t>(width))) {
    return false;
  }
  out.Hold(width, height, std::move(buffer));
  return true;
}

uint32_t X11Platform::Tick() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void X11Platform::Pause(uint32_t milliseconds) {
  struct timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += milliseconds / 1000u;
  until.tv_nsec += static_cast<long>(milliseconds % 1000u) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

bool X11Platform::Lost() const { return s_->Broken(); }

bool X11Platform::TimedOut() const { return s_->watchdog.Fired(); }

std::chrono::milliseconds X11Platform::Timeout() const { return s_->timeout; }

const std::string& X11Platform::DisplayName() const { return s_->name; }

std::string X11Platform::Describe() {
  Talk talk(s_->watchdog);
  s_->Refresh();
  return "display " + s_->name + ": " + std::to_string(s_->screenWidth) + "x" +
         std::to_string(s_->screenHeight) + " at +" + std::to_string(s_->originX) + "+" +
         std::to_string(s_->originY) + " of a " + std::to_string(s_->rootWidth) + "x" +
         std::to_string(s_->rootHeight) + " root, " + s_->screenSource + "; depth " +
         std::to_string(s_->depth) + ", " + std::to_string(s_->bitsPerPixel) +
         " bits a pixel; " + (s_->shm ? "MIT-SHM" : "plain GetImage");
}

}  // namespace vesk

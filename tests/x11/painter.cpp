// vesk_x11_painter IMAGE.png [--tick X Y W H] [--monitor NAME X Y W H [primary]] ...
//                  [--change-on FILE X Y W H BBGGRR] [--ready FILE]
//
// Shows IMAGE at (0, 0) of the X display in $DISPLAY as the root window's
// background (what lies beyond the image is black), then stays until it is
// killed. --tick paints the rectangle in a new color every 20 ms, a region
// that never stays still. --monitor defines a RandR monitor (the first one
// named primary becomes the primary monitor). --change-on fills the
// rectangle with the color once FILE exists (looked for every 20 ms), so a
// test says when the screen changes. --ready FILE is created once
// everything is on the screen.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <time.h>
#include <xcb/randr.h>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Monitor {
  std::string name;
  int x, y, w, h;
  bool primary;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "vesk_x11_painter: %s\n", message.c_str());
  return 2;
}

// 0..255 to a channel of the mask's width, rounded to the nearest step.
uint32_t Pack(unsigned value, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const uint64_t top = mask >> shift;
  return static_cast<uint32_t>((value * top + 127) / 255) << shift;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    return Fail("usage: vesk_x11_painter IMAGE.png [--tick X Y W H] [--monitor NAME X Y W H [primary]] "
                "[--change-on FILE X Y W H BBGGRR] [--ready FILE]");
  }
  const char* imagePath = argv[1];
  bool tick = false;
  int tx = 0, ty = 0, tw = 0, th = 0;
  std::vector<Monitor> monitors;
  std::string ready;
  std::string changeOn;  // --change-on: the file, the rectangle, the color
  int cx = 0, cy = 0, cw0 = 0, ch0 = 0;
  unsigned long changeColor = 0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--tick" && i + 4 < argc) {
      tick = true;
      tx = std::atoi(argv[++i]); ty = std::atoi(argv[++i]);
      tw = std::atoi(argv[++i]); th = std::atoi(argv[++i]);
    } else if (a == "--monitor" && i + 5 < argc) {
      Monitor m;
      m.name = argv[++i];
      m.x = std::atoi(argv[++i]); m.y = std::atoi(argv[++i]);
      m.w = std::atoi(argv[++i]); m.h = std::atoi(argv[++i]);
      m.primary = i + 1 < argc && std::string(argv[i + 1]) == "primary";
      if (m.primary) ++i;
      monitors.push_back(m);
    } else if (a == "--change-on" && i + 6 < argc) {
      changeOn = argv[++i];
      cx = std::atoi(argv[++i]); cy = std::atoi(argv[++i]);
      cw0 = std::atoi(argv[++i]); ch0 = std::atoi(argv[++i]);
      changeColor = std::strtoul(argv[++i], nullptr, 16);
    } else if (a == "--ready" && i + 1 < argc) {
      ready = argv[++i];
    } else {
      return Fail("unknown argument " + a);
    }
  }

  int w = 0, h = 0, channels = 0;
  unsigned char* rgb = stbi_load(imagePath, &w, &h, &channels, 3);
  if (rgb == nullptr) return Fail(std::string("cannot read ") + imagePath);

  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) return Fail("cannot open the display");
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (; screenNumber > 0; --screenNumber) xcb_screen_next(&it);
  xcb_screen_t* screen = it.data;

  const xcb_visualtype_t* visual = nullptr;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id == screen->root_visual) visual = v.data;
    }
  }
  int bpp = 0, pad = 32;
  for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == screen->root_depth) { bpp = f.data->bits_per_pixel; pad = f.data->scanline_pad; }
  }
  if (visual == nullptr || (bpp != 16 && bpp != 24 && bpp != 32)) return Fail("unsupported root visual");
  const bool msb = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  auto pixel = [&](unsigned r, unsigned g, unsigned b) {
    return Pack(r, visual->red_mask) | Pack(g, visual->green_mask) | Pack(b, visual->blue_mask);
  };

  const int rw = screen->width_in_pixels, rh = screen->height_in_pixels;
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, rw, rh);
  const xcb_gcontext_t gc = xcb_generate_id(c);
  uint32_t black = 0;
  xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &black);
  xcb_rectangle_t all = {0, 0, static_cast<uint16_t>(rw), static_cast<uint16_t>(rh)};
  xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);

  // The image in the server's own pixel layout, a band of rows a request.
  const int cw = w < rw ? w : rw, ch = h < rh ? h : rh;
  const size_t rowBytes = ((static_cast<size_t>(cw) * bpp + pad - 1) / pad) * pad / 8;
  const size_t maxRequest = static_cast<size_t>(xcb_get_maximum_request_length(c)) * 4;
  const int bandRows = static_cast<int>(std::max<size_t>(1, (maxRequest - 64) / rowBytes));
  std::vector<uint8_t> band;
  for (int y0 = 0; y0 < ch; y0 += bandRows) {
    const int rows = std::min(bandRows, ch - y0);
    band.assign(rowBytes * rows, 0);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < cw; ++x) {
        const unsigned char* p = rgb + (static_cast<size_t>(y0 + y) * w + x) * 3;
        const uint32_t v = pixel(p[0], p[1], p[2]);
        uint8_t* d = &band[y * rowBytes + static_cast<size_t>(x) * (bpp / 8)];
        for (int k = 0; k < bpp / 8; ++k) {
          const int byte = msb ? bpp / 8 - 1 - k : k;
          d[k] = static_cast<uint8_t>(v >> (8 * byte));
        }
      }
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, cw, rows, 0, y0, 0,
                  screen->root_depth, static_cast<uint32_t>(band.size()), band.data());
  }
  stbi_image_free(rgb);
  xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
  xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);

  bool primaryGiven = false;
  if (!monitors.empty()) {
    // Monitors are RandR 1.5: the server must hear that this client speaks it.
    std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
  }
  for (const Monitor& m : monitors) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(m.name.size()), m.name.c_str()), nullptr);
    if (atom == nullptr) {
      return Fail("cannot name monitor " + m.name + " (connection error " +
                  std::to_string(xcb_connection_has_error(c)) + ")");
    }
    // RRSetMonitor, built by hand: the length that libxcb's own request
    // function puts in is wrong and makes it shut the connection.
    const bool primary = m.primary && !primaryGiven;
    primaryGiven = primaryGiven || m.primary;
    uint8_t req[32] = {};
    req[0] = xcb_get_extension_data(c, &xcb_randr_id)->major_opcode;
    req[1] = XCB_RANDR_SET_MONITOR;
    const uint16_t units = 8;
    std::memcpy(req + 2, &units, 2);
    std::memcpy(req + 4, &screen->root, 4);
    std::memcpy(req + 8, &atom->atom, 4);
    req[12] = primary ? 1 : 0;
    const int16_t geometry[4] = {static_cast<int16_t>(m.x), static_cast<int16_t>(m.y),
                                 static_cast<int16_t>(m.w), static_cast<int16_t>(m.h)};
    std::memcpy(req + 16, geometry, 8);
    const uint32_t mm[2] = {static_cast<uint32_t>(m.w / 4), static_cast<uint32_t>(m.h / 4)};
    std::memcpy(req + 24, mm, 8);
    std::free(atom);
    struct iovec parts[3];
    parts[2].iov_base = req;
    parts[2].iov_len = sizeof req;
    xcb_protocol_request_t protocol = {1, nullptr, 0, 1};
    const xcb_void_cookie_t cookie = {static_cast<unsigned int>(
        xcb_send_request(c, XCB_REQUEST_CHECKED | XCB_REQUEST_RAW, parts + 2, &protocol))};
    xcb_generic_error_t* e = xcb_request_check(c, cookie);
    if (e != nullptr || xcb_connection_has_error(c)) {
      std::free(e);
      return Fail("the server refused monitor " + m.name + " (connection error " +
                  std::to_string(xcb_connection_has_error(c)) + ")");
    }
  }

  // A round trip: everything above has reached the screen.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  if (!ready.empty()) {
    FILE* f = std::fopen(ready.c_str(), "w");
    if (f != nullptr) std::fclose(f);
  }
  uint32_t step = 0;
  for (;;) {
    if (tick) {
      ++step;
      // Raw pixel values, one more each time: every step differs from the
      // last 2^depth - 1 steps, whatever the depth.
      uint32_t color = step;
      xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &color);
      xcb_rectangle_t r = {static_cast<int16_t>(tx), static_cast<int16_t>(ty),
                           static_cast<uint16_t>(tw), static_cast<uint16_t>(th)};
      xcb_poly_fill_rectangle(c, screen->root, gc, 1, &r);
    }
    std::FILE* trigger = changeOn.empty() ? nullptr : std::fopen(changeOn.c_str(), "r");
    if (trigger != nullptr) {
      std::fclose(trigger);
      changeOn.clear();  // once
      uint32_t color = pixel(changeColor & 0xFF, (changeColor >> 8) & 0xFF, (changeColor >> 16) & 0xFF);
      xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &color);
      xcb_rectangle_t r = {static_cast<int16_t>(cx), static_cast<int16_t>(cy),
                           static_cast<uint16_t>(cw0), static_cast<uint16_t>(ch0)};
      xcb_poly_fill_rectangle(c, screen->root, gc, 1, &r);
    }
    xcb_flush(c);
    if (xcb_connection_has_error(c)) return 0;
    const struct timespec pause = {0, tick || !changeOn.empty() ? 20000000L : 200000000L};
    nanosleep(&pause, nullptr);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
  }
}

/*
 * Puts an X11 display behind the Platform interface and opens it only when something needs the
 * screen. Each screen method goes through Open, which tries once and keeps either the connection
 * or the reason it failed. Ready opens the display and reports that reason; Lost never opens it
 * and tells of a connection that timed out or broke later. TickCount and Sleep work without a
 * display.
 */
#include "live_screen.h"

#include <cstdlib>
#include <utility>

#include "capture/x11_platform.h"
#include "wait.h"

namespace vesk::cli {

namespace {

const char kHint[] = "give --screen IMAGE, or --display NAME of a running X display";

}  // namespace

LiveScreen::LiveScreen(std::string displayName, std::chrono::milliseconds timeout)
    : displayName_(std::move(displayName)), timeout_(timeout) {}

bool LiveScreen::ParseTimeout(const std::string& text, std::chrono::milliseconds& timeout,
                              std::string& error) {
  return ParseSeconds(text, "--display-timeout", false, timeout, error);
}

// Defined here because the header only declares X11Platform, and unique_ptr needs the whole type
// to delete it.
LiveScreen::~LiveScreen() = default;

X11Platform* LiveScreen::Open() {
  if (!tried_) {
    // Set before the attempt, so a failed open is not repeated, with its wait, by every later
    // call.
    tried_ = true;
    const char* env = std::getenv("DISPLAY");
    // DISPLAY matters only when no name was given; an empty value counts as not set.
    if (displayName_.empty() && (env == nullptr || *env == '\0')) {
      problem_ = "give --screen IMAGE, or --display NAME (DISPLAY is not set)";
    } else {
      std::string error;
      x11_ = X11Platform::Open(displayName_, timeout_, error, unanswered_);
      // A display that is there and does not answer needs no hint.
      if (!x11_) problem_ = unanswered_ ? error : error + "; " + kHint;
    }
  }
  return x11_.get();
}

bool LiveScreen::Ready(std::string& problem) {
  if (Open() == nullptr) {
    problem = problem_;
    return false;
  }
  return !Lost(problem);
}

bool LiveScreen::Lost(std::string& problem) {
  // A connection never answered leaves x11_ null, so it is told by this flag. Other failed opens
  // are not lost; Ready reports them through the null pointer.
  if (unanswered_) {
    problem = problem_;
    return true;
  }
  if (!x11_ || !x11_->Lost()) return false;
  problem = x11_->TimedOut() ? X11Platform::NoAnswer(x11_->DisplayName(), x11_->Timeout())
                             : "display '" + x11_->DisplayName() + "' closed the connection; " +
                                   kHint;
  return true;
}

int32_t LiveScreen::ScreenWidth() {
  X11Platform* x = Open();
  return x ? x->ScreenWidth() : 0;
}

int32_t LiveScreen::ScreenHeight() {
  X11Platform* x = Open();
  return x ? x->ScreenHeight() : 0;
}

void LiveScreen::DisplayBounds(int32_t& left, int32_t& top, int32_t& width,
                               int32_t& height) {
  // These zeros are the answer when there is no display.
  left = top = width = height = 0;
  if (X11Platform* x = Open()) x->DisplayBounds(left, top, width, height);
}

bool LiveScreen::CopyDisplayRect(int32_t left, int32_t top, int32_t width,
                                 int32_t height, uint32_t rasterOperation,
                                 PixelImage& out) {
  X11Platform* x = Open();
  if (x == nullptr) {
    // Cleared so that the caller does not go on with an image from an earlier copy.
    out = PixelImage();
    return false;
  }
  return x->CopyDisplayRect(left, top, width, height, rasterOperation, out);
}

bool LiveScreen::CopyScreenRect(int32_t left, int32_t top, int32_t width,
                                int32_t height, uint32_t rasterOperation,
                                PixelImage& out) {
  X11Platform* x = Open();
  if (x == nullptr) {
    out = PixelImage();
    return false;
  }
  return x->CopyScreenRect(left, top, width, height, rasterOperation, out);
}

// The clock needs no display.
uint32_t LiveScreen::TickCount() { return X11Platform::Tick(); }

void LiveScreen::Sleep(uint32_t milliseconds) { X11Platform::Pause(milliseconds); }

}  // namespace vesk::cli

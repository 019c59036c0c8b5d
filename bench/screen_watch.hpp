#pragma once
// The X server's pixels of one program's top-level window, as the screen
// shows them. Every change anywhere on the screen (the Damage extension on
// the root window) is answered by a grab of the window (MIT-SHM), kept as a
// frame: when it came, whether it shows content, and a hash of its pixels.
// A window shows content once it holds three colours or more: a blank
// window has one, and one caught between a resize and its repaint two,
// while text and pictures bring the shades of their smoothed edges.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Xlib's own headers stay in the source: their macros (Status, None, Bool)
// would meet the names of whatever is included after this.
struct _XDisplay;

namespace vantrel::bench {

struct Frame {
    double at_ms = 0;  // milliseconds since the epoch, when the change was told
    bool content = false;
    std::uint64_t hash = 0;
};

class ScreenWatch {
public:
    // The display of $DISPLAY; the benchmark stops when it has none, or no
    // Damage or MIT-SHM extension.
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    _XDisplay* display() const;
    // Polled for what the server sends.
    int fd() const;

    // Forgets earlier frames and watches for the window that `pid` maps.
    void watch_for(pid_t pid);
    // Takes in what the server has sent, grabbing the window when it changed.
    void take_events();
    // Grabs the window now, whether or not it changed; nullopt while it has
    // no window.
    std::optional<Frame> grab();

    const std::vector<Frame>& frames() const { return frames_; }
    // The first frame with content, if any.
    std::optional<Frame> first_content() const;
    // When the screen first showed `settled` and stayed so: the first of
    // the frames at the end of the list that share its pixels.
    std::optional<double> since(const Frame& settled) const;

private:
    struct Server;
    std::unique_ptr<Server> server_;
    pid_t pid_ = 0;
    bool changed_ = false;
    std::vector<Frame> frames_;
};

// Whether `pixels` (32-bit, the top byte ignored) hold three colours or more.
bool shows_content(const std::uint32_t* pixels, std::size_t count);

}  // namespace vantrel::bench

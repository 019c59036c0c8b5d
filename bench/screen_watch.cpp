/*
 * Watches the X server for the top-level window of one process and grabs its pixels whenever they
 * may have changed. The constructor opens the display, asks for structure events and damage on the
 * root, and attaches one shared memory segment as large as the screen; watch_for() sets the
 * process and clears the frames. take_events() drains pending events, finds the window by
 * _NET_WM_PID, follows its size and grabs it after any change. Each grab adds a Frame with its
 * time, whether it shows content, and a hash, which first_content() and since() read.
 */
#include "screen_watch.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>
#include <string>

#include "report.hpp"

namespace vantrel::bench {

namespace {

// Counted rather than fatal: a window may go between an event and the grab, and grab() drops the
// frame if the count moved.
int x_errors = 0;

int count_x_error(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

// The pid that a top-level window's owner put in _NET_WM_PID (GTK does).
pid_t window_pid(Display* display, Window window) {
    Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr) XFree(data);
    return pid;
}

// Three colours or more, and a hash of the pixels, fed row by row.
class PixelSummary {
public:
    // Counts distinct colours up to 3, ignoring the top byte: colours A, A, B, A, C take the count
    // 1, 1, 2, 2, 3. Only two are stored, since a third new one already means content. The hash
    // folds in every pixel in order, so equal pictures give equal hashes.
    void add(const std::uint32_t* pixels, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t colour = pixels[i] & 0xffffffu;
            hash_ = (hash_ ^ colour) * 0x100000001b3u;
            if (distinct_ < 3 && (distinct_ == 0 || colour != colours_[0]) &&
                (distinct_ < 2 || colour != colours_[1])) {
                if (distinct_ < 2) colours_[distinct_] = colour;
                ++distinct_;
            }
        }
    }
    bool content() const { return distinct_ >= 3; }
    std::uint64_t hash() const { return hash_; }

private:
    std::uint32_t colours_[2] = {0, 0};
    int distinct_ = 0;
    std::uint64_t hash_ = 0xcbf29ce484222325u;
};

}  // namespace

// The connection, and the window being watched with the image it is grabbed into.
struct ScreenWatch::Server {
    Display* display = nullptr;
    Window root = 0;
    int damage_event = 0;
    Damage damage = 0;
    Window window = 0;
    int width = 0;
    int height = 0;
    XShmSegmentInfo shm{};
    XImage* image = nullptr;

    void release_image() {
        if (image != nullptr) XDestroyImage(image);  // the pixels stay: they are the shared memory
        image = nullptr;
    }

    // Takes the window's current size and makes a new image of that size over the same shared
    // memory; if the attributes cannot be read, nothing changes. A visual with other than 32 bits
    // per pixel ends the program, as grab() reads each pixel as 32 bits.
    void found_window(Window found) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, found, &attributes)) return;
        window = found;
        width = attributes.width;
        height = attributes.height;
        release_image();
        image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                shm.shmaddr, &shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image != nullptr && image->bits_per_pixel != 32) die("the screen watch reads 32-bit pixels only");
    }
};

bool shows_content(const std::uint32_t* pixels, std::size_t count) {
    PixelSummary summary;
    summary.add(pixels, count);
    return summary.content();
}

ScreenWatch::ScreenWatch() : server_(std::make_unique<Server>()) {
    Server& s = *server_;
    s.display = XOpenDisplay(nullptr);
    if (s.display == nullptr) die("the screen watch needs an X display ($DISPLAY)");
    XSetErrorHandler(count_x_error);
    int error_base = 0;
    if (!XDamageQueryExtension(s.display, &s.damage_event, &error_base))
        die("the X server has no Damage extension, which the screen watch needs");
    if (!XShmQueryExtension(s.display)) die("the X server has no MIT-SHM extension, which the screen watch needs");
    s.root = DefaultRootWindow(s.display);
    XSelectInput(s.display, s.root, SubstructureNotifyMask);
    s.damage = XDamageCreate(s.display, s.root, XDamageReportNonEmpty);
    // The pointer stays in a corner, outside every window, so that no hover
    // look comes and goes in the pixels.
    XWarpPointer(s.display, None, s.root, 0, 0, 0, 0, 0, 0);

    const int screen = DefaultScreen(s.display);
    // The segment fits the whole screen, so a window up to the screen's size needs no new segment.
    const std::size_t bytes = static_cast<std::size_t>(DisplayWidth(s.display, screen)) *
                              static_cast<std::size_t>(DisplayHeight(s.display, screen)) * 4;
    s.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s.shm.shmid < 0) die("cannot make shared memory for the screen watch: " + std::string(std::strerror(errno)));
    s.shm.shmaddr = static_cast<char*>(shmat(s.shm.shmid, nullptr, 0));
    // Removed as soon as both sides have let go of it, whatever way this
    // program ends.
    shmctl(s.shm.shmid, IPC_RMID, nullptr);
    if (s.shm.shmaddr == reinterpret_cast<char*>(-1)) die("cannot attach the screen watch's shared memory");
    s.shm.readOnly = False;
    XShmAttach(s.display, &s.shm);
    XSync(s.display, False);
}

ScreenWatch::~ScreenWatch() {
    Server& s = *server_;
    s.release_image();
    XShmDetach(s.display, &s.shm);
    XDamageDestroy(s.display, s.damage);
    XCloseDisplay(s.display);
    shmdt(s.shm.shmaddr);
}

int ScreenWatch::fd() const { return ConnectionNumber(server_->display); }

_XDisplay* ScreenWatch::display() const { return server_->display; }

// Forgets the window and frames, so the next map by that pid starts a fresh watch.
void ScreenWatch::watch_for(pid_t pid) {
    Server& s = *server_;
    pid_ = pid;
    s.window = 0;
    s.release_image();
    frames_.clear();
}

void ScreenWatch::take_events() {
    Server& s = *server_;
    while (XPending(s.display) > 0) {
        XEvent event;
        XNextEvent(s.display, &event);
        if (event.type == s.damage_event + XDamageNotify) {
            changed_ = true;
        } else if (event.type == MapNotify && s.window == 0 && !event.xmap.override_redirect) {
            if (window_pid(s.display, event.xmap.window) == pid_) s.found_window(event.xmap.window);
            changed_ = true;
        } else if (event.type == ConfigureNotify && event.xconfigure.window == s.window && s.window != 0 &&
                   (event.xconfigure.width != s.width || event.xconfigure.height != s.height)) {
            s.found_window(s.window);
            changed_ = true;
        } else if ((event.type == UnmapNotify && event.xunmap.window == s.window) ||
                   (event.type == DestroyNotify && event.xdestroywindow.window == s.window)) {
            // An unmapped or destroyed window is forgotten; a later matching map may take another.
            s.window = 0;
            s.release_image();
        }
    }
    if (!changed_) return;
    changed_ = false;
    // Taken back before the grab, so that a change after it is told again.
    XDamageSubtract(s.display, s.damage, None, None);
    grab();
}

std::optional<Frame> ScreenWatch::grab() {
    Server& s = *server_;
    if (s.window == 0 || s.image == nullptr) return std::nullopt;
    const double at = epoch_ms();
    const int errors = x_errors;
    // A grab is dropped when it fails or raises an X error, as when the window went away
    // meanwhile.
    if (!XShmGetImage(s.display, s.window, s.image, 0, 0, AllPlanes) || x_errors != errors) return std::nullopt;
    PixelSummary summary;
    // Rows are bytes_per_line apart, which may be more than width times 4.
    for (int row = 0; row < s.height; ++row)
        summary.add(reinterpret_cast<const std::uint32_t*>(s.image->data + row * s.image->bytes_per_line),
                    static_cast<std::size_t>(s.width));
    frames_.push_back({at, summary.content(), summary.hash()});
    return frames_.back();
}

// The earliest frame with three colours or more.
std::optional<Frame> ScreenWatch::first_content() const {
    for (const Frame& frame : frames_)
        if (frame.content) return frame;
    return std::nullopt;
}

// Walks back from the newest frame while the hash equals settled's, giving the time of the
// earliest frame in the last unbroken run of that picture: hashes A, B, B, B at 10, 20, 30, 40 ms
// give 20. nullopt when the newest frame differs or there are none.
std::optional<double> ScreenWatch::since(const Frame& settled) const {
    std::optional<double> first;
    for (auto frame = frames_.rbegin(); frame != frames_.rend() && frame->hash == settled.hash; ++frame)
        first = frame->at_ms;
    return first;
}

}  // namespace vantrel::bench

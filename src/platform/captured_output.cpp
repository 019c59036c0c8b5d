#include "platform/captured_output.hpp"

#include "support/utf8.hpp"

namespace vantrel::platform {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes at the end of `text` that start a character whose remaining bytes
// were cut off.
std::size_t cut_character_at_end(std::string_view text) {
    for (std::size_t back = 1; back <= 4 && back <= text.size(); ++back) {
        auto c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xC0) == 0x80) continue;
        if (c == 0xC0 || c == 0xC1 || c >= 0xF5) return 0;  // no character starts so
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// Continuation bytes at the start of `text`, the rest of a character whose
// start was cut off.
std::size_t cut_character_at_start(std::string_view text) {
    std::size_t n = 0;
    while (n < 3 && n < text.size() && is_continuation(text[n])) ++n;
    return n;
}

}  // namespace

CapturedOutput::CapturedOutput(std::size_t kept_each_end) : keep_(kept_each_end) {}

void CapturedOutput::append(std::string_view bytes) {
    total_ += bytes.size();
    if (head_.size() < keep_) {
        std::size_t take = std::min(bytes.size(), keep_ - head_.size());
        head_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
    }
    if (bytes.size() >= keep_) {
        tail_.assign(bytes.substr(bytes.size() - keep_));
        return;
    }
    tail_.append(bytes);
    // Trimmed only once it holds twice the bound, so that each byte is moved
    // at most once.
    if (tail_.size() >= 2 * keep_ && keep_ > 0) tail_.erase(0, tail_.size() - keep_);
}

std::string CapturedOutput::text() const {
    std::string_view tail = tail_;
    if (tail.size() > keep_) tail.remove_prefix(tail.size() - keep_);
    const std::uint64_t kept = head_.size() + tail.size();
    if (kept == total_) return to_utf8_lossy(head_ + std::string(tail));
    std::string_view head = head_;
    std::uint64_t left_out = total_ - kept;
    const std::size_t cut_end = cut_character_at_end(head);
    head.remove_suffix(cut_end);
    const std::size_t cut_start = cut_character_at_start(tail);
    tail.remove_prefix(cut_start);
    left_out += cut_end + cut_start;
    std::string text = to_utf8_lossy(head);
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += left_out_line(left_out);
    text += '\n';
    text += to_utf8_lossy(tail);
    return text;
}

std::string left_out_line(std::uint64_t count) {
    return "[... " + std::to_string(count) + (count == 1 ? " byte" : " bytes") + " left out ...]";
}

}  // namespace vantrel::platform

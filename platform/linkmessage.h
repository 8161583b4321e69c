// The link's messages as plain data: what a message carries, how the
// receiver reads one from its event's five words, and what each program does
// with what it read. No X11 here: any client on the desktop can send our
// message type, so whatever arrives is taken apart by these functions alone,
// and the fuzzer runs them on every kind of word.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace mirovex::platform::link {

// The codes the display program sends.
inline constexpr std::uint32_t kToggle = 200;
inline constexpr std::uint32_t kQuit = 402;

// What a message carries besides its value.
enum class Kind : std::uint32_t {
    Code = 1,      // a code: kToggle, kQuit
    Handshake = 2, // the sender's own window id, to be stored
    Adopt = 3,     // a display toolbar's id that a second copy was given
};

// A window id as the command line gives it: decimal 1 ... 2^32 - 1, blanks
// around it allowed, no sign, no other base.
std::optional<std::uint32_t> parseWindowId(const QString& text);

// One message as its event carries it: kind, value, the sender's reply
// window and the serial its acknowledgement quotes, one 32-bit word each.
struct Words {
    std::uint32_t kind = 0, value = 0, replyWindow = 0, serial = 0;
};
struct Message {
    Kind kind;
    std::uint32_t value;
    bool operator==(const Message&) const = default;
};
struct Received {
    // Where the acknowledgement goes and what it quotes: every message of
    // ours is acknowledged, even one whose kind we do not know, so that its
    // sender never waits out its timeout.
    std::uint32_t ackWindow = 0;
    std::uint32_t ackSerial = 0;
    // Nothing for a kind we do not know: it is dropped after the
    // acknowledgement.
    std::optional<Message> message;
};
// Nothing for an event that is not in 32-bit words: not one of ours, so not
// acknowledged either.
std::optional<Received> readMessage(int format, const Words& words);

// What a program does with a message it took.
enum class Action {
    None,
    Toggle, // annotation program: show or hide the board
    Quit,   // annotation program: go at once, before the event loop
    Adopt,  // annotation program: hand-shake with the display toolbar in the value
    Store,  // display program: keep the value as the annotation program's id, once it checks
};
Action annotationAction(const Message& message);
Action displayAction(const Message& message);

} // namespace mirovex::platform::link

/*
 * Turns outside input into link values: a command-line window id, an event's words into what to
 * acknowledge plus the message when its kind is known, and a message into each program's action.
 * These functions take no state, so any words given only yield a value or nothing.
 */
#include "platform/linkmessage.h"

namespace mirovex::platform::link {

std::optional<std::uint32_t> parseWindowId(const QString& text)
{
    const QString t = text.trimmed();
    // Anything longer than ten characters cannot fit 32 bits in decimal; for example, ' 4294967296
    // ' trims to ten digits, passes here and then fails the range check.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    for (const QChar ch : t) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, 10);
    if (!ok || v == 0 || v > 0xFFFFFFFFull)
        return std::nullopt;
    return std::uint32_t(v);
}

std::optional<Received> readMessage(int format, const Words& words)
{
    if (format != 32)
        return std::nullopt;
    Received out;
    out.ackWindow = words.replyWindow;
    out.ackSerial = words.serial;
    const auto kind = Kind(words.kind);
    if (kind == Kind::Code || kind == Kind::Handshake || kind == Kind::Adopt)
        out.message = Message{kind, words.value};
    return out;
}

Action annotationAction(const Message& message)
{
    switch (message.kind) {
    case Kind::Code:
        if (message.value == kQuit)
            return Action::Quit;
        if (message.value == kToggle)
            return Action::Toggle;
        return Action::None;
    case Kind::Adopt:
        return Action::Adopt;
    case Kind::Handshake:
        return Action::None;
    }
    // Reached only for a Kind value outside the three enumerators.
    return Action::None;
}

Action displayAction(const Message& message)
{
    // Id 0 is no window; any other is checked for its role before it is kept.
    return message.kind == Kind::Handshake && message.value != 0 ? Action::Store : Action::None;
}

} // namespace mirovex::platform::link

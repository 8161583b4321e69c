// Any words as a link message, and any bytes as the window id on the
// annotation program's command line: what arrives in 32-bit words is always
// acknowledged to the window it names and acted on only for a kind and code
// we know; nothing else is; and an id is taken only as the plain decimal
// number that reads back the same.
#include "platform/linkmessage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace mirovex::platform::link;

namespace {
void require(bool ok)
{
    if (!ok)
        std::abort();
}

void checkMessage(int format, const Words& words)
{
    const std::optional<Received> r = readMessage(format, words);
    require(r.has_value() == (format == 32));
    if (!r)
        return;
    require(r->ackWindow == words.replyWindow && r->ackSerial == words.serial);
    const bool known = words.kind >= 1 && words.kind <= 3;
    require(r->message.has_value() == known);
    if (!known)
        return;
    const Message& m = *r->message;
    require(std::uint32_t(m.kind) == words.kind && m.value == words.value);

    const Action annotation = annotationAction(m);
    switch (annotation) {
    case Action::Quit:
        require(m.kind == Kind::Code && m.value == kQuit);
        break;
    case Action::Toggle:
        require(m.kind == Kind::Code && m.value == kToggle);
        break;
    case Action::Adopt:
        require(m.kind == Kind::Adopt);
        break;
    case Action::None:
        require(!(m.kind == Kind::Code && (m.value == kQuit || m.value == kToggle)) && m.kind != Kind::Adopt);
        break;
    case Action::Store:
        require(false); // the display program's alone
    }
    const Action display = displayAction(m);
    require(display == Action::None || display == Action::Store);
    require((display == Action::Store) == (m.kind == Kind::Handshake && m.value != 0));
}

void checkWindowId(const QString& text)
{
    const std::optional<std::uint32_t> id = parseWindowId(text);
    if (!id)
        return;
    require(*id != 0);
    const QString digits = text.trimmed();
    for (const QChar ch : digits)
        require(ch >= QLatin1Char('0') && ch <= QLatin1Char('9'));
    require(digits.toULongLong() == *id);
    require(parseWindowId(QString::number(*id)) == id);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A format byte and four words, then the rest as a command-line operand.
    constexpr std::size_t kHead = 1 + 4 * sizeof(std::uint32_t);
    if (size < kHead)
        return 0;
    std::uint32_t w[4];
    std::memcpy(w, data + 1, sizeof w);
    checkMessage(data[0], {w[0], w[1], w[2], w[3]});

    // The operand as main() takes it.
    checkWindowId(QString::fromStdString(std::string(reinterpret_cast<const char*>(data) + kHead, size - kHead)));
    checkWindowId(QString::number(w[1]));
    return 0;
}

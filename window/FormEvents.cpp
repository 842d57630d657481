#include "window/FormEvents.h"

#include "platform/Utf8.h"
#include "platform/gui/WinUser.h"
#include "profile/IniBatch.h"
#include "profile/IniFunctions.h"

#include <QByteArray>
#include <QMimeData>
#include <QPoint>
#include <QUrl>

#include <charconv>

namespace window {

std::int16_t buttonCode(Qt::MouseButtons buttons)
{
    int code = 0;
    code |= buttons.testFlag(Qt::LeftButton) ? 1 : 0;
    code |= buttons.testFlag(Qt::RightButton) ? 2 : 0;
    code |= buttons.testFlag(Qt::MiddleButton) ? 4 : 0;
    return static_cast<std::int16_t>(code);
}

std::int16_t shiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    code |= modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0;
    code |= modifiers.testFlag(Qt::ControlModifier) ? 2 : 0;
    code |= modifiers.testFlag(Qt::AltModifier) ? 4 : 0;
    return static_cast<std::int16_t>(code);
}

std::int32_t dropEffect(Qt::DropActions actions)
{
    return (actions.testFlag(Qt::CopyAction) ? 1 : 0) | (actions.testFlag(Qt::MoveAction) ? 2 : 0);
}

catalogue::DropData dropDataOf(const QMimeData& data)
{
    catalogue::DropData drop;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) {
            continue;
        }
        std::string bytes;
        const QString host = url.host(QUrl::FullyEncoded);
        if (!host.isEmpty()) {
            bytes = "//" + host.toStdString();
        }
        bytes += QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8()).toStdString();
        drop.paths.push_back(platform::fromUtf8(bytes));
    }
    drop.hasFileList = !drop.paths.empty();
    return drop;
}

std::u16string positionText(int pixels, float twipsPerPixel)
{
    const float twips = static_cast<float>(pixels) * twipsPerPixel;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, twips, std::chars_format::fixed);
    return {buffer, result.ptr};
}

PlaceText placeText(const QPoint& pixels)
{
    return {positionText(pixels.x(), platform::gui::TwipsPerPixelX()),
            positionText(pixels.y(), platform::gui::TwipsPerPixelY())};
}

void storePlace(const PlaceText& place)
{
    const profile::IniBatch both;
    profile::SetIniString(u"Locate", u"x", place.x);
    profile::SetIniString(u"Locate", u"y", place.y);
}

} // namespace window

#include "window/Fonts.h"

#include <QApplication>
#include <QFont>

namespace window {

void setUpFonts()
{
    // A proportional Mincho with proportional kana, like the captions' own face.
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho"));
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
}

} // namespace window

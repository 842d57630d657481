#pragma once

#include <QColor>
#include <QRect>

#include <cstdint>

class QWidget;

namespace window::design {

// Colours of the skin: panel, list and memo backgrounds; the accent of the
// lit caption, the list's text, the detail labels and the memo's text; the
// idle captions.
inline const QColor kBlack(0, 0, 0);
inline const QColor kAccent(255, 156, 0);
inline const QColor kIdle(206, 156, 206);

// The family of the button captions, bold at 14.25 points.
inline constexpr const char16_t* kCaptionFamily = u"ＭＳ Ｐ明朝";
inline constexpr double kCaptionPointSize = 14.25;

struct ButtonDesign {
    const char16_t* caption;
    int left;
    int top;
};

// Index 0 "EXIT", 1 "LIST", 2 "DEL"; places in twips.
inline constexpr ButtonDesign kButtons[] = {
    {u"EXIT", 120, 5160},
    {u"LIST", 120, 840},
    {u"DEL", 120, 1320},
};

// A button's box and its caption inside it, in twips.
inline constexpr int kButtonWidth = 1455;
inline constexpr int kButtonHeight = 420;
inline constexpr QRect kButtonCaption{360, 120, 1095, 270};

struct DetailRow {
    const char16_t* caption;
    int captionLeft;
    int top;
    int valueLeft;
    int valueWidth;
};

// DetailSlot i: the caption Label2(i) and the value Label3(i); twips.
inline constexpr DetailRow kDetailRows[] = {
    {u"フルパス", 120, 240, 960, 5175},
    {u"ファイル名", 120, 480, 960, 5175},
    {u"サイズ", 120, 720, 960, 5175},
    {u"作成", 120, 960, 960, 5175},
    {u"属性", 120, 1200, 960, 5175},
    {u"Ver", 120, 1440, 960, 1695},
    {u"製品", 3000, 1440, 3840, 1695},
};
inline constexpr int kCaptionWidth = 855;
inline constexpr int kRowHeight = 255;

// The panels (all at one place), the list box and the memo; twips.
inline constexpr QRect kPanel{2880, 840, 6255, 3855};
inline constexpr QRect kList{120, 120, 6015, 3660};
inline constexpr QRect kMemo{120, 1800, 6015, 270};

// The window's size in twips.
inline constexpr int kFormWidth = 9350;
inline constexpr int kFormHeight = 6300;

// Twips to pixels at the screen's resolution, and back.
int pixelsX(int twips);
int pixelsY(int twips);
QRect twipsRect(int left, int top, int width, int height);
QRect twipsRect(const QRect& twips);
float twipsX(double pixels);
float twipsY(double pixels);

// Paints widget's background colour (its window and base).
void setBackColor(QWidget* widget, const QColor& colour);
// The background of a list or text box, inside its standard border: the
// border keeps the system's shading, not the black of the panel around it.
void setBoxColor(QWidget* widget, const QColor& colour);
// The colour of widget's text.
void setForeColor(QWidget* widget, const QColor& colour);

} // namespace window::design

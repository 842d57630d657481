#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace window {

// What the window routines read of a form: its design-time settings and its
// live caption, outer size and handle. A form (a QWidget) implements this.
class FormWindow {
public:
    virtual ~FormWindow() = default;

    // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog, 4 fixed tool window,
    // 5 sizable tool window.
    virtual std::int16_t BorderStyle() const = 0;
    // Whether the title bar carries the control box (system menu).
    virtual bool ControlBox() const = 0;
    // The form's top-level widget.
    virtual QWidget* hWnd() const = 0;

    // The window title of hWnd().
    virtual QString Caption() const;
    // Outer width and height, frame and title bar included, in twips.
    virtual float Width() const;
    virtual float Height() const;

protected:
    FormWindow() = default;
    FormWindow(const FormWindow&) = default;
    FormWindow& operator=(const FormWindow&) = default;
};

} // namespace window

#pragma once

#include "window/FormWindow.h"
#include "window/TitleBar.h"

#include <QMouseEvent>
#include <QWidget>

// A plain top-level widget with the form settings the window routines read.
class TestForm : public QWidget, public window::FormWindow {
public:
    TestForm(std::int16_t borderStyle, bool controlBox)
        : m_borderStyle(borderStyle), m_controlBox(controlBox)
    {
    }

    std::int16_t BorderStyle() const override { return m_borderStyle; }
    bool ControlBox() const override { return m_controlBox; }
    QWidget* hWnd() const override { return const_cast<TestForm*>(this); }

private:
    std::int16_t m_borderStyle;
    bool m_controlBox;
};

// A fixed-single form with a caption bar that hands a press on its background
// to the move, with the button codes 1 left, 2 right, 4 middle.
class DragForm : public TestForm {
public:
    DragForm() : TestForm(1, true) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const Qt::MouseButton button = event->button();
        const std::int16_t code = button == Qt::LeftButton    ? 1
                                  : button == Qt::RightButton  ? 2
                                  : button == Qt::MiddleButton ? 4
                                                               : 0;
        window::MoveFormByBackground(this, code);
    }
};

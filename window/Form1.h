#pragma once

#include "catalogue/DetailsState.h"
#include "window/FormEvents.h"
#include "window/FormWindow.h"

#include <QHash>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <utility>

class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QLabel;
class QLineEdit;
class QListView;
class QMimeData;
class QMouseEvent;
class QPaintEvent;
class QPoint;

namespace window {

class ListEntries;

// The program's one window: the skinned background, the text buttons
// "EXIT", "LIST" and "DEL", the details panel and the list panel. Creating it
// runs the start-up (OnFormLoad); it is first shown by the caller. Mouse and
// drop events of the form and its controls reach the On... handlers, which
// leave the catalogue's work to catalogue/ and then show its DetailsState.
class Form1 : public QWidget, public FormWindow {
    Q_OBJECT

public:
    Form1();
    ~Form1() override;
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    std::int16_t BorderStyle() const override { return 1; }
    bool ControlBox() const override { return true; }
    QWidget* hWnd() const override;

    // The text buttons' boxes and captions, 0 "EXIT", 1 "LIST", 2 "DEL".
    std::array<QLabel*, 3> Picture1{};
    std::array<QLabel*, 3> Label1{};
    // 0 the details panel, 1 the list panel, 2 a third panel, never shown.
    std::array<QWidget*, 3> Picture2{};
    // The detail rows: captions and values (Label3(i) shows DetailSlot i).
    std::array<QLabel*, 7> Label2{};
    std::array<QLabel*, 7> Label3{};
    QListView* List1 = nullptr;
    QLineEdit* Text1 = nullptr;

    // The button whose caption is lit, -1 when none is.
    std::int16_t HoverIndex = -1;

    // Gives the three captions the idle colour.
    void P1CLS();

    void OnFormLoad();
    // Never sets Cancel: the close always goes ahead.
    void OnFormQueryUnload(std::int16_t& Cancel, std::int16_t UnloadMode);
    // True once a close has run the shut-down; later closes do not run it again.
    bool shutDownRan() const { return m_shutDownRan; }
    void OnFormMouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void OnFormMouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);

    // Every drop leads here. Its data is copied at once; the drop itself waits
    // while a sort holds NameList.
    void OnFormOLEDragDrop(const QMimeData& Data, std::int32_t Effect, std::int16_t Button,
                           std::int16_t Shift, float X, float Y);
    void OnLabel1OLEDragDrop(std::int16_t Index, const QMimeData& Data, std::int32_t Effect,
                             std::int16_t Button, std::int16_t Shift, float X, float Y);
    void OnLabel2OLEDragDrop(std::int16_t Index, const QMimeData& Data, std::int32_t Effect,
                             std::int16_t Button, std::int16_t Shift, float X, float Y);
    void OnLabel3OLEDragDrop(std::int16_t Index, const QMimeData& Data, std::int32_t Effect,
                             std::int16_t Button, std::int16_t Shift, float X, float Y);
    void OnList1OLEDragDrop(const QMimeData& Data, std::int32_t Effect, std::int16_t Button,
                            std::int16_t Shift, float X, float Y);
    void OnPicture1OLEDragDrop(std::int16_t Index, const QMimeData& Data, std::int32_t Effect,
                               std::int16_t Button, std::int16_t Shift, float X, float Y);
    void OnPicture2OLEDragDrop(std::int16_t Index, const QMimeData& Data, std::int32_t Effect,
                               std::int16_t Button, std::int16_t Shift, float X, float Y);
    void OnText1OLEDragDrop(const QMimeData& Data, std::int32_t Effect, std::int16_t Button,
                            std::int16_t Shift, float X, float Y);

    void OnPicture1Click(std::int16_t Index);
    void OnLabel1Click(std::int16_t Index);
    void OnPicture1MouseMove(std::int16_t Index, std::int16_t Button, std::int16_t Shift, float X,
                             float Y);
    void OnLabel1MouseMove(std::int16_t Index, std::int16_t Button, std::int16_t Shift, float X,
                           float Y);
    void OnList1Click();
    void OnText1Change();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Control { Picture1, Label1, Picture2, Label2, Label3, List1, Text1 };
    struct ControlRef {
        Control kind;
        std::int16_t index;
    };

    void createButtons();
    void createPanels();
    void createDetailRows();
    void watch(QWidget* widget, Control kind, std::int16_t index);
    bool acceptsDrops(const ControlRef& ref) const;
    bool refusesDragAt(const QPoint& place) const;
    bool filterDrag(const ControlRef& ref, QEvent* event);
    bool filterButtonMouse(QObject* watched, const ControlRef& ref, QMouseEvent* event);
    void dispatchDrop(const ControlRef& ref, QDropEvent* event);
    void runListCommand();
    void writeFirstRunPlace();
    void showState();
    // Starts reading the files of the start-up on a thread of its own.
    void startReadingFiles();

    // The start-up's reads of the files (NameList from the list file, then
    // the stored place x, y from the profile), made while the widgets are
    // made; OnFormLoad takes their result.
    std::future<std::pair<std::int32_t, std::int32_t>> m_startupReads;

    catalogue::DetailsState m_state;
    ListEntries* m_listEntries = nullptr; // the entries List1 shows
    QPixmap m_background;
    QHash<const QObject*, ControlRef> m_controls;
    const QObject* m_pressed = nullptr; // the button box or caption a left press landed on
    bool m_settingMemo = false;         // the program is putting text into the memo
    bool m_closeDeferred = false;       // a close waits for the sort to end
    bool m_shutDownRan = false;
    // A first run's place (x, y in twips) until it is stored.
    std::optional<PlaceText> m_firstRunPlace;
};

} // namespace window

#include "window/Form1.h"

#include "catalogue/Commands.h"
#include "catalogue/Drop.h"
#include "catalogue/ListFile.h"
#include "catalogue/NameList.h"
#include "platform/Application.h"
#include "platform/gui/EventYield.h"
#include "platform/gui/FirstPaint.h"
#include "platform/gui/WinUser.h"
#include "platform/gui/WindowPlace.h"
#include "profile/IniFunctions.h"
#include "window/FormDesign.h"
#include "window/FormEvents.h"
#include "window/MemoValidator.h"
#include "window/ListEntries.h"
#include "window/Sound.h"
#include "window/TitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <optional>
#include <string>
#include <utility>

namespace window {
namespace {

using namespace design;

QString text(const char16_t* utf16)
{
    return QString::fromUtf16(utf16);
}

// Answers a drag with a copy where its source offers one and refuses it
// where it does not; true when it is taken. A move is never answered: a
// source told "move" may delete the user's file, and setDropAction keeps the
// proposed action when copy is not among the possible ones, so the action
// set is checked.
bool acceptAsCopy(QDropEvent* event)
{
    if (event->possibleActions().testFlag(Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
    }
    if (event->dropAction() != Qt::CopyAction) {
        event->ignore();
        return false;
    }
    event->accept();
    return true;
}

} // namespace

Form1::Form1()
    // A title bar with a close box and no minimize or maximize box. Qt drops
    // a frameless hint added later to flags that hold CustomizeWindowHint.
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    // A fixed single border: the user cannot resize the window; start-up
    // gives it its size, and SetWindowPos keeps it fixed at that size.
    setFixedSize(size());
    setMouseTracking(true);
    startReadingFiles();
    m_background.load(QStringLiteral(":/BITMAP/background"));
    setWindowIcon(QIcon(QStringLiteral(":/ICON/1")));
    createButtons();
    createPanels();
    createDetailRows();
    OnFormLoad();
}

Form1::~Form1() = default;

QWidget* Form1::hWnd() const
{
    return const_cast<Form1*>(this);
}

void Form1::createButtons()
{
    const QPixmap endCap(QStringLiteral(":/BITMAP/endcap"));
    QFont captionFont(text(kCaptionFamily));
    captionFont.setPointSizeF(kCaptionPointSize);
    captionFont.setWeight(QFont::Bold);
    for (std::size_t i = 0; i < Picture1.size(); ++i) {
        const auto index = static_cast<std::int16_t>(i);
        auto* box = new QLabel(this);
        box->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        box->setGeometry(twipsRect(kButtons[i].left, kButtons[i].top, kButtonWidth, kButtonHeight));
        box->setPixmap(endCap);
        box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setBackColor(box, kBlack);
        box->setMouseTracking(true);

        auto* caption = new QLabel(text(kButtons[i].caption), box);
        caption->setObjectName(QStringLiteral("Label1_%1").arg(i));
        caption->setGeometry(twipsRect(kButtonCaption));
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setFont(captionFont);
        caption->setMouseTracking(true);

        // "EXIT" and "DEL" take no drops; the form refuses a drag over them.
        box->setAcceptDrops(index == 1);
        caption->setAcceptDrops(index == 1);
        watch(box, Control::Picture1, index);
        watch(caption, Control::Label1, index);
        Picture1[i] = box;
        Label1[i] = caption;
    }
    Picture1[2]->hide();
}

void Form1::createPanels()
{
    for (std::size_t i = 0; i < Picture2.size(); ++i) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Picture2_%1").arg(i));
        panel->setGeometry(twipsRect(kPanel));
        // Tracking makes pointer moves reach the panel, which keeps them
        // from the form's background.
        panel->setMouseTracking(true);
        panel->hide();
        watch(panel, Control::Picture2, static_cast<std::int16_t>(i));
        Picture2[i] = panel;
    }
    Picture2[0]->setAcceptDrops(true);
    Picture2[1]->setAcceptDrops(true);

    // A view over a model of plain texts: 10,000 names make no 10,000 item
    // objects, and with rows of one height the view lays them out at once.
    m_listEntries = new ListEntries(this);
    List1 = new QListView(Picture2[1]);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twipsRect(kList));
    List1->setUniformItemSizes(true);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setModel(m_listEntries);
    // Drops land on the list's viewport; both hand them to the form.
    List1->setAcceptDrops(true);
    List1->viewport()->setAcceptDrops(true);
    watch(List1, Control::List1, 0);
    watch(List1->viewport(), Control::List1, 0);
    // The program only replaces the entries, which leaves none selected and
    // raises no selection change, so every selection is the user's, by mouse
    // or keyboard.
    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Form1::OnList1Click);

    Text1 = new QLineEdit(Picture2[0]);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(kMemo));
    Text1->setAcceptDrops(true);
    // One line of what the record can store, so that the box never shows a
    // memo other than the stored one.
    Text1->setValidator(new MemoValidator(Text1));
    watch(Text1, Control::Text1, 0);
    connect(Text1, &QLineEdit::textChanged, this, &Form1::OnText1Change);
}

void Form1::createDetailRows()
{
    for (std::size_t i = 0; i < Label2.size(); ++i) {
        const auto index = static_cast<std::int16_t>(i);
        const DetailRow& row = kDetailRows[i];
        auto* caption = new QLabel(text(row.caption), Picture2[0]);
        caption->setObjectName(QStringLiteral("Label2_%1").arg(i));
        caption->setGeometry(twipsRect(row.captionLeft, row.top, kCaptionWidth, kRowHeight));
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        watch(caption, Control::Label2, index);

        auto* value = new QLabel(Picture2[0]);
        value->setObjectName(QStringLiteral("Label3_%1").arg(i));
        value->setGeometry(twipsRect(row.valueLeft, row.top, row.valueWidth, kRowHeight));
        // File names are shown as they are, never as markup.
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        watch(value, Control::Label3, index);
        Label2[i] = caption;
        Label3[i] = value;
    }
    Label2[2]->setAcceptDrops(true);
    Label3[1]->setAcceptDrops(true);
}

void Form1::watch(QWidget* widget, Control kind, std::int16_t index)
{
    m_controls.insert(widget, ControlRef{kind, index});
    widget->installEventFilter(this);
}

void Form1::startReadingFiles()
{
    // Both paths are worked out here, so the thread only looks them up.
    catalogue::GetListPath();
    profile::GetIniPath();
    m_startupReads = std::async(std::launch::async, [] {
        catalogue::LoadNameList();
        // The stored place is used whole, beyond 16 bits too, so a window
        // closed far right of or below the origin reopens where it was.
        const std::int32_t x = profile::GetIniInteger(u"Locate", u"x", 0);
        const std::int32_t y = profile::GetIniInteger(u"Locate", u"y", 0);
        return std::pair{x, y};
    });
}

void Form1::OnFormLoad()
{
    // The list file and the profile are read, in that order, while the
    // widgets are made: the window waits for the slower of the two alone.
    if (!m_startupReads.valid()) {
        startReadingFiles();
    }
    const auto [x, y] = m_startupReads.get();

    for (std::size_t i = 0; i < Picture2.size(); ++i) {
        setBackColor(Picture2[i], kBlack);
        Picture2[i]->setAcceptDrops(true);
        if (i > 0) {
            Picture2[i]->move(Picture2[0]->pos());
        }
    }

    setBoxColor(List1, kBlack);
    setForeColor(List1, kAccent);

    for (std::size_t i = 0; i < Label2.size(); ++i) {
        setForeColor(Label2[i], kAccent);
        setForeColor(Label3[i], kAccent);
        Label2[i]->setAcceptDrops(true);
        Label3[i]->setAcceptDrops(true);
    }

    setBoxColor(Text1, kBlack);
    setForeColor(Text1, kAccent);

    if (x == 0 && y == 0) {
        // The place the system chose is stored once the first frame is on
        // the screen, so that rewriting a large profile does not hold the
        // window back; a close before that stores it first.
        m_firstRunPlace = placeText(pos());
        platform::gui::afterFirstPaint(*this, [this] { writeFirstRunPlace(); });
    }

    const QPoint stored(TwipsToPixels(static_cast<float>(x), platform::gui::TwipsPerPixelX()),
                        TwipsToPixels(static_cast<float>(y), platform::gui::TwipsPerPixelY()));
    SetWindowPos(this, nullptr, stored.x(), stored.y(), pixelsX(kFormWidth), pixelsY(kFormHeight),
                 SWP_NOZORDER);
    // A place the user could not reach the window at (on a monitor that is
    // gone, past the 16-bit coordinates of X11) gives way to the nearest one
    // on a screen. The window has no title bar to drag it back by, and keeps
    // its client size, the size checked here, when the title bar goes.
    move(platform::gui::reachablePlace(stored, size()));

    setAcceptDrops(true);

    const platform::AppVersion version = platform::appVersion();
    setWindowTitle(QStringLiteral("Nuvik %1.%2%3").arg(version.major).arg(version.minor).arg(version.revision));

    ToggleTitleBar(*this, false);
    P1CLS();
    HoverIndex = -1;
}

void Form1::writeFirstRunPlace()
{
    if (const auto place = std::exchange(m_firstRunPlace, std::nullopt)) {
        storePlace(*place);
    }
}

void Form1::OnFormQueryUnload(std::int16_t& /*Cancel*/, std::int16_t /*UnloadMode*/)
{
    storePlace(placeText(platform::gui::windowOrigin(this)));
    catalogue::SaveNameList();
}

void Form1::P1CLS()
{
    for (QLabel* caption : Label1) {
        setForeColor(caption, kIdle);
    }
}

void Form1::OnFormMouseDown(std::int16_t Button, std::int16_t /*Shift*/, float /*X*/, float /*Y*/)
{
    MoveFormByBackground(hWnd(), Button);
}

void Form1::OnFormMouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/, float /*Y*/)
{
    P1CLS();
    HoverIndex = -1;
}

void Form1::OnPicture1MouseMove(std::int16_t Index, std::int16_t /*Button*/, std::int16_t /*Shift*/,
                                float /*X*/, float /*Y*/)
{
    if (HoverIndex == Index) {
        return;
    }
    PlayResourceSound(101);
    HoverIndex = Index;
    P1CLS();
    setForeColor(Label1[static_cast<std::size_t>(Index)], kAccent);
}

void Form1::OnLabel1MouseMove(std::int16_t Index, std::int16_t Button, std::int16_t Shift, float X,
                              float Y)
{
    OnPicture1MouseMove(Index, Button, Shift, X, Y);
}

void Form1::OnPicture1Click(std::int16_t Index)
{
    PlayResourceSound(102);
    switch (Index) {
    case 0:
        close();
        break;
    case 1:
        catalogue::whenNameListFree([this] { runListCommand(); });
        break;
    case 2:
        // The record deleted is the one shown at the click, also when the
        // delete waits for a sort and an action held before it shows another.
        catalogue::whenNameListFree([this, clicked = m_state]() mutable {
            const bool stillShown = m_state.recordName == clicked.recordName
                && m_state.DetailSlot[1] == clicked.DetailSlot[1];
            catalogue::deleteCommand(catalogue::NameList, stillShown ? m_state : clicked);
            showState();
        });
        break;
    default:
        break;
    }
}

void Form1::OnLabel1Click(std::int16_t Index)
{
    OnPicture1Click(Index);
}

void Form1::runListCommand()
{
    // Events held off during the sort (a drop, "DEL", a close) run once the
    // list is filled, not between the sort and the fill: the sort holds the
    // table itself, and the first yield adds a hold that lasts to the end.
    std::optional<catalogue::NameListHold> untilFilled;
    platform::gui::EventYield yield;
    auto entries = catalogue::listCommand(catalogue::NameList, m_state, [&untilFilled, &yield] {
        if (!untilFilled) {
            untilFilled.emplace();
        }
        yield();
    });
    m_listEntries->setEntries(std::move(entries));
    showState();
}

void Form1::OnList1Click()
{
    // An event with no entry selected (the list was emptied) is not passed on.
    const QModelIndexList selected = List1->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        return;
    }
    catalogue::showRecord(m_listEntries->entry(selected.front().row()), m_state);
    showState();
}

void Form1::OnText1Change()
{
    if (m_settingMemo) {
        return;
    }
    catalogue::memoEdited(Text1->text().toStdU16String(), m_state);
}

void Form1::OnFormOLEDragDrop(const QMimeData& Data, std::int32_t /*Effect*/, std::int16_t /*Button*/,
                              std::int16_t /*Shift*/, float /*X*/, float /*Y*/)
{
    // A first run's place goes into the profile ahead of any record, as it
    // did when it was stored before the window showed.
    writeFirstRunPlace();
    // The data object lives only as long as the drop event; a drop that
    // waits for a sort keeps a copy of what it holds.
    catalogue::whenNameListFree([this, drop = dropDataOf(Data)] {
        catalogue::handleDrop(drop, m_state, catalogue::NameList);
        showState();
    });
}

void Form1::OnLabel1OLEDragDrop(std::int16_t /*Index*/, const QMimeData& Data, std::int32_t Effect,
                                std::int16_t Button, std::int16_t Shift, float X, float Y)
{
    OnFormOLEDragDrop(Data, Effect, Button, Shift, X, Y);
}

void Form1::OnLabel2OLEDragDrop(std::int16_t /*Index*/, const QMimeData& Data, std::int32_t Effect,
                                std::int16_t Button, std::int16_t Shift, float X, float Y)
{
    OnFormOLEDragDrop(Data, Effect, Button, Shift, X, Y);
}

void Form1::OnLabel3OLEDragDrop(std::int16_t /*Index*/, const QMimeData& Data, std::int32_t Effect,
                                std::int16_t Button, std::int16_t Shift, float X, float Y)
{
    OnFormOLEDragDrop(Data, Effect, Button, Shift, X, Y);
}

void Form1::OnList1OLEDragDrop(const QMimeData& Data, std::int32_t Effect, std::int16_t Button,
                               std::int16_t Shift, float X, float Y)
{
    OnFormOLEDragDrop(Data, Effect, Button, Shift, X, Y);
}

void Form1::OnPicture1OLEDragDrop(std::int16_t /*Index*/, const QMimeData& Data, std::int32_t Effect,
                                  std::int16_t Button, std::int16_t Shift, float X, float Y)
{
    OnFormOLEDragDrop(Data, Effect, Button, Shift, X, Y);
}

void Form1::OnPicture2OLEDragDrop(std::int16_t /*Index*/, const QMimeData& Data, std::int32_t Effect,
                                  std::int16_t Button, std::int16_t Shift, float X, float Y)
{
    OnFormOLEDragDrop(Data, Effect, Button, Shift, X, Y);
}

void Form1::OnText1OLEDragDrop(const QMimeData& Data, std::int32_t Effect, std::int16_t Button,
                               std::int16_t Shift, float X, float Y)
{
    OnFormOLEDragDrop(Data, Effect, Button, Shift, X, Y);
}

void Form1::showState()
{
    for (std::size_t i = 0; i < Label3.size(); ++i) {
        Label3[i]->setText(QString::fromStdU16String(m_state.DetailSlot[i]));
    }
    Text1->setReadOnly(!m_state.recordStorable);
    const QString memo = QString::fromStdU16String(m_state.memo);
    if (Text1->text() != memo) {
        m_settingMemo = true;
        Text1->setText(memo);
        m_settingMemo = false;
    }
    // The list panel, hidden while its list holds the focus, would hand it on
    // to the memo with the memo's whole text selected, one keystroke from
    // being replaced: the form takes it instead.
    const QWidget* focus = QApplication::focusWidget();
    if (!m_state.listPanelVisible && focus != nullptr && Picture2[1]->isAncestorOf(focus)) {
        setFocus(Qt::OtherFocusReason);
    }
    Picture2[0]->setVisible(m_state.detailsPanelVisible);
    Picture2[1]->setVisible(m_state.listPanelVisible);
    Picture1[2]->setVisible(m_state.deleteButtonVisible);
}

bool Form1::acceptsDrops(const ControlRef& ref) const
{
    const bool button = ref.kind == Control::Picture1 || ref.kind == Control::Label1;
    return !button || ref.index == 1;
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    const auto found = m_controls.constFind(watched);
    if (found == m_controls.cend()) {
        return QWidget::eventFilter(watched, event);
    }
    const ControlRef ref = found.value();
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return filterDrag(ref, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (ref.kind == Control::Picture1 || ref.kind == Control::Label1) {
            return filterButtonMouse(watched, ref, static_cast<QMouseEvent*>(event));
        }
        if (ref.kind == Control::Picture2) {
            // Mouse events over a panel and over the controls on it that
            // leave them unhandled end here: they neither move the window
            // nor reset the buttons.
            event->accept();
            return true;
        }
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool Form1::filterDrag(const ControlRef& ref, QEvent* event)
{
    // Handled here alone: the memo inserts no dropped text, the list adds no
    // entry.
    if (event->type() == QEvent::DragLeave) {
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    if (acceptAsCopy(drop) && event->type() == QEvent::Drop) {
        dispatchDrop(ref, drop);
    }
    return true;
}

void Form1::dispatchDrop(const ControlRef& ref, QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime == nullptr) {
        return;
    }
    const std::int32_t effect = dropEffect(event->possibleActions());
    const std::int16_t button = buttonCode(event->buttons());
    const std::int16_t shift = shiftCode(event->modifiers());
    const float x = twipsX(event->position().x());
    const float y = twipsY(event->position().y());
    switch (ref.kind) {
    case Control::Picture1:
        OnPicture1OLEDragDrop(ref.index, *mime, effect, button, shift, x, y);
        break;
    case Control::Label1:
        OnLabel1OLEDragDrop(ref.index, *mime, effect, button, shift, x, y);
        break;
    case Control::Picture2:
        OnPicture2OLEDragDrop(ref.index, *mime, effect, button, shift, x, y);
        break;
    case Control::Label2:
        OnLabel2OLEDragDrop(ref.index, *mime, effect, button, shift, x, y);
        break;
    case Control::Label3:
        OnLabel3OLEDragDrop(ref.index, *mime, effect, button, shift, x, y);
        break;
    case Control::List1:
        OnList1OLEDragDrop(*mime, effect, button, shift, x, y);
        break;
    case Control::Text1:
        OnText1OLEDragDrop(*mime, effect, button, shift, x, y);
        break;
    }
}

bool Form1::filterButtonMouse(QObject* watched, const ControlRef& ref, QMouseEvent* event)
{
    const bool caption = ref.kind == Control::Label1;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const std::int16_t button = buttonCode(event->buttons());
        const std::int16_t shift = shiftCode(event->modifiers());
        const float x = twipsX(event->position().x());
        const float y = twipsY(event->position().y());
        if (caption) {
            OnLabel1MouseMove(ref.index, button, shift, x, y);
        } else {
            OnPicture1MouseMove(ref.index, button, shift, x, y);
        }
        break;
    }
    case QEvent::MouseButtonPress:
        m_pressed = event->button() == Qt::LeftButton ? watched : nullptr;
        break;
    case QEvent::MouseButtonDblClick:
        // The second press of a double click raises no second click.
        m_pressed = nullptr;
        break;
    case QEvent::MouseButtonRelease: {
        if (event->button() != Qt::LeftButton) {
            break;
        }
        // A click: the left button pressed on this control and released
        // inside it.
        const bool click = m_pressed == watched
            && static_cast<QWidget*>(watched)->rect().contains(event->position().toPoint());
        m_pressed = nullptr;
        if (click) {
            if (caption) {
                OnLabel1Click(ref.index);
            } else {
                OnPicture1Click(ref.index);
            }
        }
        break;
    }
    default:
        break;
    }
    event->accept();
    return true;
}

void Form1::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

void Form1::mousePressEvent(QMouseEvent* event)
{
    OnFormMouseDown(buttonCode(event->button()), shiftCode(event->modifiers()),
                    twipsX(event->position().x()), twipsY(event->position().y()));
}

void Form1::mouseMoveEvent(QMouseEvent* event)
{
    OnFormMouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()),
                    twipsX(event->position().x()), twipsY(event->position().y()));
}

bool Form1::refusesDragAt(const QPoint& place) const
{
    // Qt hands a drag that a control does not take on to the form beneath
    // it; over "EXIT" and "DEL" it is refused instead.
    const auto found = m_controls.constFind(childAt(place));
    return found != m_controls.cend() && !acceptsDrops(found.value());
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void Form1::dragMoveEvent(QDragMoveEvent* event)
{
    if (refusesDragAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    acceptAsCopy(event);
}

void Form1::dropEvent(QDropEvent* event)
{
    if (refusesDragAt(event->position().toPoint()) || !acceptAsCopy(event)) {
        event->ignore();
        return;
    }
    if (const QMimeData* mime = event->mimeData()) {
        OnFormOLEDragDrop(*mime, dropEffect(event->possibleActions()), buttonCode(event->buttons()),
                          shiftCode(event->modifiers()), twipsX(event->position().x()),
                          twipsY(event->position().y()));
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The shut-down saves NameList, which a running sort holds: the close
    // waits for the sort to end and for every action held with it, those
    // that came after the close included, then runs once. After it nothing
    // is left to change the table or the files.
    if (catalogue::nameListActionsWaiting()) {
        event->ignore();
        if (!m_closeDeferred) {
            m_closeDeferred = true;
            catalogue::afterNameListActions([this] {
                m_closeDeferred = false;
                close();
            });
        }
        return;
    }
    // A signal, the session's end or a second close may follow the first:
    // the shut-down runs once.
    if (!m_shutDownRan) {
        m_shutDownRan = true;
        writeFirstRunPlace();
        std::int16_t cancel = 0;
        // 0: closed from the system menu or by the system; 1: closed by the program.
        OnFormQueryUnload(cancel, event->spontaneous() ? 0 : 1);
    }
    event->accept();
}

} // namespace window

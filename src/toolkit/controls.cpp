#include "toolkit/controls.h"

#include "core/failure.h"
#include "core/textlistmodel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <cmath>

namespace tk {

Button::Button(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &Button::activated);
}

namespace {

// What a screen reader sees of a label. Made for every label of the toolkit, since
// Qt keeps the first description it makes of a control and a label already has one
// when it is given its caption, before it can be made a keyboard action.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(Label *label) : QAccessibleWidget(label) { }

    QAccessible::Role role() const override
    {
        if (label()->isKeyboardAction())
            return QAccessible::Button;
        return label()->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return label()->accessibleName().isEmpty() ? label()->text() : label()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (label()->isKeyboardAction())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && label()->isKeyboardAction())
            label()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    Label *label() const { return static_cast<Label *>(widget()); }
};

QAccessibleInterface *labelAccessible(const QString &, QObject *object)
{
    // The class is not complete yet while a label is being made, so it is told by name.
    if (object && object->isWidgetType() && object->inherits("tk::Label"))
        return new LabelAccessible(static_cast<Label *>(object));
    return nullptr;
}

} // namespace

Label::Label(const QString &caption, QWidget *parent) : QLabel(parent)
{
    static const bool described = (QAccessible::installFactory(labelAccessible), true);
    Q_UNUSED(described);
    // A description Qt made while this was only a QLabel is dropped for the label's own.
    if (QAccessible::isActive()) {
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(this);
        if (made && !dynamic_cast<LabelAccessible *>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    setText(caption);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
}

void Label::setTransparent(bool on)
{
    setAutoFillBackground(!on);
    setAttribute(Qt::WA_TranslucentBackground, on);
}

void Label::setKeyboardAction(const QString &name)
{
    m_keyboardAction = true;
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(name);
}

// Qt gives a label that takes the focus a text document of its own, to move between
// links and select text, when the label is polished and when it is first focused. A
// keyboard action's caption has neither: it keeps the label's plain drawing, and the
// window does not lay out three documents and load their fonts before it first shows.
bool Label::event(QEvent *e)
{
    if (e->type() != QEvent::Polish || !m_keyboardAction)
        return QLabel::event(e);
    setFocusPolicy(Qt::NoFocus);
    const bool handled = QLabel::event(e);
    setFocusPolicy(Qt::TabFocus);
    return handled;
}

void Label::focusInEvent(QFocusEvent *e)
{
    if (m_keyboardAction)
        QFrame::focusInEvent(e);
    else
        QLabel::focusInEvent(e);
}

void Label::keyPressEvent(QKeyEvent *e)
{
    if (m_keyboardAction && !e->isAutoRepeat()
        && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        e->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(e);
}

void Label::paintEvent(QPaintEvent *e)
{
    QLabel::paintEvent(e);
    if (!m_keyboardAction || !hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(0, 0, -1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void Label::mousePressEvent(QMouseEvent *e)
{
    m_pressed = e->button() == Qt::LeftButton;
    e->accept();
}

void Label::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

Frame::Frame(QWidget *parent) : QGroupBox(parent) { }

void Frame::mousePressEvent(QMouseEvent *e)
{
    QGroupBox::mousePressEvent(e);
    e->accept();
}

LineEdit::LineEdit(const QString &text, QWidget *parent) : QLineEdit(text, parent) { }

void LineEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

// Focus that comes and goes with the whole window (another window, a popup, a
// message box) is not the box's own focus changing.
static bool windowOnly(const QFocusEvent *e)
{
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

void LineEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (!windowOnly(e))
        emit focusGained();
}

void LineEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (!windowOnly(e))
        emit focusLost();
}

ComboBox::ComboBox(QWidget *parent) : QComboBox(parent)
{
    // What the user types stays as typed: no completion from the entries.
    auto *edit = new QLineEdit(this);
    // QComboBox takes the end of editing (Tab, Enter, a click elsewhere) on a text
    // that equals an entry for a choice of that entry and reports it as activated.
    // Typing is not choosing: the flag is up from just before the box hears of the
    // end of editing (connected before setLineEdit) to just after (connected after).
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_editingEnds = true; });
    setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { m_editingEnds = false; });
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setCurrentIndex(-1);
    setEditText(QString());
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_editingEnds)
            emit chosen();
    });
}

void ComboBox::addEntry(const QString &item)
{
    // Adding an entry must not choose it: the text stays what it was.
    const int index = currentIndex();
    const QString text = currentText();
    addItem(item);
    if (index < 0) {
        setCurrentIndex(-1);
        setEditText(text);
    }
}

ListBox::ListBox(QWidget *parent) : QListView(parent), m_model(new core::TextListModel(this))
{
    setModel(m_model);
    setUniformItemSizes(true);
    // A list of a million lines is laid out a slice at a time between the window's
    // other events: laid out in one piece, a change of font on a 1,000,000-line print
    // list stalls the window 85 ms (`build-tests/bench/listing_bench 1000000 3`).
    setLayoutMode(QListView::Batched);
    setBatchSize(20000);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ListBox::addEntry(const QString &line)
{
    m_model->append(line);
}

void ListBox::addLines(const QList<core::ListLine> &lines)
{
    for (const core::ListLine &line : lines)
        m_model->append(line.text, line.kind);
}

void ListBox::addTexts(const QStringList &lines)
{
    m_model->appendText(lines);
}

void ListBox::clear()
{
    m_model->clear();
}

int ListBox::count() const
{
    return int(m_model->count());
}

QString ListBox::lineText(int index) const
{
    if (index < 0 || index >= m_model->count())
        throw core::Error(QStringLiteral("Indice %1 fuori dall'elenco (%2 righe).").arg(index).arg(m_model->count()));
    return m_model->at(index);
}

core::ListLine ListBox::line(int index) const
{
    const QString text = lineText(index);
    return core::ListLine{text, m_model->kindAt(index)};
}

QStringList ListBox::items() const
{
    return m_model->lines();
}

core::LineList ListBox::snapshot() const
{
    return m_model->snapshot();
}

QList<core::ListLine> ListBox::lines() const
{
    return snapshot().lines();
}

void ListBox::setFontName(const QString &name)
{
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

QString ListBox::fontName() const
{
    return font().family();
}

void ListBox::setFontSize(float points)
{
    if (!(points > 0.0f) || !std::isfinite(points))
        throw core::Error(QStringLiteral("La grandezza del font %1 non è utilizzabile.").arg(double(points)));
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

} // namespace tk

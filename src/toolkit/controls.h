#pragma once

#include "core/listline.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace core {
class TextListModel;
} // namespace core

namespace tk {

class Button : public QPushButton
{
    Q_OBJECT
public:
    explicit Button(const QString &caption, QWidget *parent);
signals:
    // A press by mouse, Enter or Space.
    void activated();
};

// Labels and images take the presses made on them: nothing reaches the surface below.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(const QString &caption, QWidget *parent);
    void setTransparent(bool on);

    // Makes the label an action the keyboard reaches: a tab stop (the mouse does not
    // move the focus to it) marked by a dotted frame while it has the focus; Enter,
    // Return and Space click it; screen readers see a button called `name`.
    void setKeyboardAction(const QString &name);
    bool isKeyboardAction() const { return m_keyboardAction; }
    // Clicks it, as the keys and a screen reader's press do.
    void click() { emit clicked(); }
signals:
    void clicked();

protected:
    bool event(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool m_pressed = false;
    bool m_keyboardAction = false;
};

class Image : public Label
{
    Q_OBJECT
public:
    explicit Image(QWidget *parent) : Label(QString(), parent) { }
};

class Frame : public QGroupBox
{
    Q_OBJECT
public:
    explicit Frame(QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *e) override;
};

class LineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LineEdit(const QString &text, QWidget *parent);
signals:
    void clicked();
    void focusGained();
    void focusLost();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent);
    void addEntry(const QString &item);
    QString text() const { return currentText(); }
    void setText(const QString &t) { setEditText(t); }
signals:
    // A list entry was chosen, with the mouse or the keys. Leaving the box after
    // typing a name, even one that matches an entry, is not a choice.
    void chosen();

private:
    bool m_editingEnds = false; // while the line edit reports the end of editing
};

// An unsorted list box of text lines.
class ListBox : public QListView
{
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent);

    // A text line at the end.
    void addEntry(const QString &line);
    // Lines of either kind at the end, in their order.
    void addLines(const QList<core::ListLine> &lines);
    // Text lines at the end, as one part shared with `lines`: no line is copied.
    void addTexts(const QStringList &lines);
    void clear();
    int count() const;
    QString lineText(int index) const;
    core::ListLine line(int index) const;
    // Every line's text. A file list's is the model's own list, shared, so taking it
    // copies nothing.
    QStringList items() const;
    // Every line with its kind, as one value any thread may read.
    core::LineList snapshot() const;
    // Every line with its kind (one copy per line: snapshot().lines()).
    QList<core::ListLine> lines() const;
    ~ListBox() override = default;

    void setFontName(const QString &name);
    QString fontName() const;
    // Any size a font can take (more than zero points); callers apply their own limits.
    void setFontSize(float points);
    float fontSize() const { return float(font().pointSizeF()); }

    core::TextListModel *model() const { return m_model; }

protected:
    core::TextListModel *m_model;
};

} // namespace tk

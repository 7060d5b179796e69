#pragma once

#include "ui/form2.h"

#include "printing/printjobs.h"
#include "printing/printservice.h"
#include "toolkit/form.h"
#include "toolkit/work.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace tk {
class ComboBox;
class CommandButton;
class DirListBox;
class FileListBox;
class Frame;
class Image;
class Label;
class ListBox;
class TextBox;
} // namespace tk

// The main window: a frameless panel dragged by its surface.
class Form1 : public tk::Form
{
    Q_OBJECT
public:
    // Prints go to printService; without one, every print fails with a message. The
    // folder tree and the file list open on startFolder (raw path bytes), else on the
    // current folder.
    explicit Form1(std::unique_ptr<printing::PrintService> printService = nullptr,
                   const QByteArray &startFolder = {}, QWidget *parent = nullptr);
    ~Form1() override;

    // Controls, in creation order.
    tk::CommandButton *Command5;
    tk::TextBox *Text2;
    tk::Frame *Frame2;
    tk::ComboBox *Combo1;
    tk::CommandButton *Command2;
    tk::TextBox *Text1;
    tk::Label *Label2;
    tk::Label *Label1;
    tk::Frame *Frame1;
    tk::FileListBox *File1;
    tk::CommandButton *Command1;
    tk::ListBox *List1;
    tk::CommandButton *Command4;
    tk::DirListBox *Dir1;
    tk::Label *Label7;
    tk::Image *Image1;
    tk::Label *Label6;
    tk::Label *Label5;
    tk::Label *Label4;
    tk::Label *Label3;

    // Drag state.
    bool Dragging = false;
    float GrabX = 0;
    float GrabY = 0;

    void Rounded();
    void Form_Load();
    void Form_MouseDown(int button, int shift, float x, float y);
    void Form_MouseMove(int button, int shift, float x, float y);
    void Form_MouseUp(int button, int shift, float x, float y);

    void Command1_Click();
    void Command2_Click();
    // What "Stampa" does with the settings the boxes held when it was clicked.
    void print(const printing::PrintSettings &settings);
    void Command4_Click();
    void Command5_Click();
    void Combo1_Click();
    void Text1_LostFocus();
    void Text2_GotFocus();
    void Text2_Click();
    void Label3_Click();
    void Label4_Click();
    void Label7_Click();
    void Image1_Click();

    // The about window while it is loaded.
    Form2 *aboutWindow() const { return m_about; }
    // A print is being sent; its outcome is not shown yet.
    bool printPending() const { return m_printJobs->busy(); }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void buildLayout();
    void connectHandlers();

    void printEnded();

    QPointer<Form2> m_about;
    std::unique_ptr<printing::PrintJobs> m_printJobs;
    std::optional<tk::BusyPointerHold> m_printBusy; // while a print is being sent
};

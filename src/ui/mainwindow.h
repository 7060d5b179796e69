#pragma once

#include "ui/aboutwindow.h"

#include "printing/printjobs.h"
#include "printing/printservice.h"
#include "toolkit/window.h"
#include "core/work.h"

#include <QPointF>
#include <QPointer>

#include <memory>
#include <optional>

namespace tk {
class ComboBox;
class Button;
class FolderTree;
class FileList;
struct Listing;
class Frame;
class Image;
class Label;
class ListBox;
class LineEdit;
} // namespace tk

// The main window: a frameless panel dragged by its surface.
class MainWindow : public tk::Window
{
    Q_OBJECT
public:
    // Prints go to printService; without one, every print fails with a message. The
    // folder tree and the file list open on startFolder (raw path bytes), else on the
    // current folder.
    explicit MainWindow(std::unique_ptr<printing::PrintService> printService = nullptr,
                        const QByteArray &startFolder = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // What the window does once built, before it is shown: its outline and the fonts
    // of the font box.
    void load();

    // The about window while it is loaded.
    AboutWindow *aboutWindow() const { return m_about; }
    // A print is waiting or being sent; its outcome is not shown yet.
    bool printPending() const { return m_printJobs->busy(); }

protected:
    // A left press on the window's own surface grabs it there; moves drag the window
    // along until the left button is released.
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void buildLayout();
    void connectHandlers();
    void applyPictures();
    // Shapes the window to its rounded outline.
    void applyOutline();

    // What the controls do, run by connectHandlers.
    // What "Stampa" does with the settings the boxes held when it was clicked.
    void print(const printing::PrintSettings &settings);
    void printEnded();
    void appendToList();
    void clearList();
    void applyChosenFont();
    void applyFontSize();
    void clearTitle();
    void closeWindow();
    void minimise();
    void showAbout();
    void showCredits();
    // What "Seleziona cartella >>>" and "Aggiungi alla lista >>>" do with the reads
    // their click saw.
    void selectFolder(const core::ViewRead &treeRead, const core::ReadRef &filesRead);
    void appendBlock(const core::ViewRead &filesRead);
    void appendBlock(const tk::Listing &listing);

    // Controls, in creation order.
    tk::Button *clearListButton;
    tk::LineEdit *titleBox;
    tk::Frame *printSettingsFrame;
    tk::ComboBox *fontBox;
    tk::Button *printButton;
    tk::LineEdit *fontSizeBox;
    tk::Label *fontLabel;
    tk::Label *fontSizeLabel;
    tk::Frame *ruleFrame;
    tk::FileList *fileList;
    tk::Button *selectFolderButton;
    tk::ListBox *printList;
    tk::Button *appendButton;
    tk::FolderTree *folderTree;
    tk::Label *aboutLabel;
    tk::Image *logo;
    tk::Label *decorationLabel;
    tk::Label *titleLabel;
    tk::Label *minimiseLabel;
    tk::Label *closeLabel;

    // While the window is dragged: where the left press grabbed it, in pixels from
    // its top-left corner.
    std::optional<QPointF> m_grab;
    bool m_printAsked = false; // a "Stampa" is queued or asks its question
    // The size the size box told of as it lost the focus, until the focus moves on
    // from "Stampa".
    std::optional<QString> m_sizeToldFor;
    QString m_sizeMessage; // and what it said

    QPointer<AboutWindow> m_about;
    std::unique_ptr<printing::PrintJobs> m_printJobs;
    std::optional<core::BusyPointerHold> m_printBusy; // while prints wait or are being sent
};

#pragma once
// The start window: explains the sample, reads the entry count while it loads,
// opens the viewer with "Mostra" and a web page with its link label.

#include <cstdint>
#include <string>

#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace callog::ui {

class ViewerHost;

// The text of Text1; every line ends in CR LF.
extern const std::u16string testoesempio;
// The web page address that Label11 shows and opens.
extern const std::u16string indirizzopagina;

// Opens `address` with the system's default handler; returns the shell's value.
std::int32_t apripagina(std::u16string address);

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(ViewerHost& viewer, QWidget* parent = nullptr);

    // Reads the entry count into numcollegamenti; run once before the window is shown.
    void Form_Load();

    QPushButton* Command1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QFrame* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label11 = nullptr;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The construction steps, in this order.
    void buildFrame();
    void buildNote();
    void buildLink();
    void setFocusOrder();

    void Command1_Click();
    void Label11_Click();

    ViewerHost& viewer_;
};

}  // namespace callog::ui

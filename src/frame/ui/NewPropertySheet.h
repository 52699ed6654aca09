#pragma once
// A property sheet (pages on tabs, OK and Cancel) that paints an embossed
// logo text between its tabs' left edge and its OK button.
#include <QDialog>
#include <QFont>
#include <QString>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

class CNewPropertySheet : public QDialog {
    Q_OBJECT
public:
    CNewPropertySheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);

    void AddPage(QWidget* page, const QString& title);
    void SetLogoText(const QString& text);
    // A new logo font (the face as the program stores it, e.g. "Arial").
    void SetLogoFont(const QString& face, int height, int weight, bool italic, bool underline);

    QTabWidget* tabs() const { return tabs_; }
    QPushButton* okButton() const;
    const QString& logoText() const { return logoText_; }
    const QFont& logoFont() const { return logoFont_; }
    // Where the logo text is drawn, in the sheet's coordinates.
    QRect logoRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTabWidget* tabs_;
    QDialogButtonBox* buttons_;
    QString logoText_;
    QFont logoFont_;
    int firstPage_;
};

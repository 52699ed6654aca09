#pragma once
// The about box: picture, credits roll, last update date, version, edition
// and OK. It changes nothing.
#include <QDialog>

#include <string>

class CCreditsStatic;
class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* Version = "5.05.03";
    static constexpr const char* LastUpdate = "December 5, 2014";
    static constexpr const char* Edition = "PC/Internet Dual Edition";

    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // The text of the credits roll, in its line format.
    static std::string creditsText();

    CCreditsStatic* credits() const { return credits_; }

private:
    CCreditsStatic* credits_ = nullptr;
};

// The about box's picture control: it is never given a picture and paints
// nothing.
class CPictureStatic : public QWidget {
    Q_OBJECT
public:
    explicit CPictureStatic(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

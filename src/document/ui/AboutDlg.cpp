/*
 * Lays out the about box: a picture area and version details on top, the credits roll below them
 * and an OK button that closes it. The constructor does all the work and hands the text to the
 * roll, which then animates itself. Every widget the constructor makes has the dialog as its
 * parent, which deletes it.
 */
#include "document/ui/AboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/ui/CreditsStatic.h"

CPictureStatic::CPictureStatic(QWidget* parent) : QWidget(parent)
{
    setObjectName("PictureStatic");
    setFixedSize(64, 64);
}

void CPictureStatic::paintEvent(QPaintEvent*) {}

// A marker counts only as the first character of its line. The newline at the very end gives the
// roll one empty last line.
std::string CAboutDlg::creditsText()
{
    // "\t" starts a title, "\r" a heading; other lines are plain.
    return "\tPravolin Speech Testing and Training\n"
           "\n"
           "\rVersion Number:\n"
           "5.05.01\n"
           "\n"
           "\rProgrammed by:\n"
           "The Pravolin Programming Team\n"
           "\n"
           "\rOperating System:\n"
           "Window 98, 2000, XP, and NT\n"
           "\n"
           "\rSupported by:\n"
           "The Listening Research Group\n"
           "Corvenal Technology\n"
           "\n"
           "\rSpecial thanks to:\n"
           "Our Test Listeners\n"
           "Our Clinical Partners\n"
           "\n"
           "Copyright (C) Corvenal Technology.\n"
           "All rights reserved.\n";
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutDlg");
    setWindowTitle("About Pravolin");

    auto* picture = new CPictureStatic(this);
    credits_ = new CCreditsStatic(this);
    // Must come before the first show: the roll draws its text into an image once, at that moment.
    credits_->SetCredits(creditsText());

    auto makeLabel = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    QLabel* date = makeLabel("LastUpdate", LastUpdate);
    QLabel* version = makeLabel("Version", Version);
    QLabel* edition = makeLabel("Edition", Edition);

    auto* info = new QGridLayout;
    info->addWidget(new QLabel("Version:", this), 0, 0);
    info->addWidget(version, 0, 1);
    info->addWidget(new QLabel("Last update:", this), 1, 0);
    info->addWidget(date, 1, 1);
    // The edition has no caption, so it spans both columns.
    info->addWidget(edition, 2, 0, 1, 2);
    info->setColumnStretch(1, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(info, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(credits_, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
    // Holds the dialog at its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CAboutDlg::~CAboutDlg() = default;

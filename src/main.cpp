// Pravolin: auditory speech testing and training.
#include <QApplication>
#include <cstdlib>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "document/ui/PravolinApp.h"
#include "platform/MessageSink.h"
#include "platform/ui/FieldNames.h"
#include "platform/ui/GuiMessageSink.h"

int main(int argc, char** argv)
{
    // Clips play through Qt Multimedia's GStreamer back end.
    if (!std::getenv("QT_MEDIA_BACKEND")) setenv("QT_MEDIA_BACKEND", "gstreamer", 1);
    QApplication app(argc, argv);
    // Qt takes the locale from the environment; numbers in files and on the
    // screen are always written and read the C way.
    std::setlocale(LC_NUMERIC, "C");
    pv::nameFieldsOfEveryWindow();
    QApplication::setApplicationName("Pravolin");
    QApplication::setOrganizationName("Corvenal Technology");

    // Messages are shown in message boxes. A start with --quit-after-start
    // (a check that the program comes up, with nobody to answer) writes them
    // to stderr instead and takes the first button.
    // The command line as the system gave it (QApplication has taken its own
    // options out): a file name need not be UTF-8.
    const std::vector<std::string> arguments(argv, argv + argc);
    if (!CPravolinApp::parseArguments(arguments).quitAfterStart)
        pv::setMessageSink(std::make_shared<pv::GuiMessageSink>());

    int status = 1;
    {
        CPravolinApp pravolin;
        if (pravolin.InitInstance(argc, argv))
            status = app.exec();
    }
    pv::setMessageSink(nullptr);
    // An opening of the central server still at work ends with the process.
    return CPravolinApp::endOfProgram(status);
}

/*
 * Shows the gain, device and channel of each output record in a grid and checks them as a set
 * before they replace the table. showRecords() fills the fields from a table, and takeRecords()
 * goes the other way for OK and Save. A loaded file goes to the fields first, so it reaches table_
 * by the same check as typed values.
 */
#include "audio/ui/CalibrationTableDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "platform/CNumbers.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"
#include "platform/Text1252.h"

namespace {
const char* const RefFilter = "ASIO Reference Table (*.ref);;All Files (*.*)";
}

CCalibrationTableDialog::CCalibrationTableDialog(CASIOCalibrationTable& table, QWidget* parent)
    : QDialog(parent), table_(table), fields_(this) {
    setWindowTitle("ASIO Calibration Table");
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Two blocks of twelve records side by side.
    for (int block = 0; block < 2; ++block) {
        // Each block takes four grid columns, one for the label and three for fields. Block 1
        // starts at column 4, and its first row is record 12, labelled "Channel 13", with its gain
        // in control 1283.
        const int col = block * 4;
        grid->addWidget(new QLabel("Gain", this), 0, col + 1);
        grid->addWidget(new QLabel("Device", this), 0, col + 2);
        grid->addWidget(new QLabel("Channel", this), 0, col + 3);
        for (int r = 0; r < 12; ++r) {
            const int i = block * 12 + r;
            grid->addWidget(new QLabel(QString("Channel %1").arg(i + 1), this), r + 1, col);
            const QString channel = QString("Channel %1 ").arg(i + 1);
            const std::pair<int, const char*> cells[3] = {{gainId(i), "Gain"}, {deviceId(i), "Device"},
                                                          {channelId(i), "Channel"}};
            for (int k = 0; k < 3; ++k) {
                QLineEdit* e = fields_.addEdit(cells[k].first);
                // The visible headings stand apart from the fields, so each field gets a full name
                // for screen readers, such as "Channel 13 Gain".
                e->setAccessibleName(channel + cells[k].second);
                grid->addWidget(e, r + 1, col + 1 + k);
            }
        }
    }
    root->addLayout(grid);
    auto* files = new QHBoxLayout;
    QPushButton* load = fields_.addButton(1257, "&Load Calibration Table");
    QPushButton* save = fields_.addButton(1258, "Save Calibration Table");
    files->addWidget(load);
    files->addWidget(save);
    root->addLayout(files);
    root->addWidget(new QLabel("Note: \"asio_default.ref\" will be automatically loaded when ovelk is launched.", this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCalibrationTableDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(load, &QPushButton::clicked, this, &CCalibrationTableDialog::onLoad);
    connect(save, &QPushButton::clicked, this, &CCalibrationTableDialog::onSave);
    // Must follow the grid loop, since setText() and setNumber() need the edits to exist.
    showRecords(table_);
}

void CCalibrationTableDialog::showRecords(const CASIOCalibrationTable& t) {
    // The count must not exceed the 24 records built in the constructor, because FieldForm does
    // not test for a missing edit when it sets text.
    for (int i = 0; i < pv::MaxOutputChannels; ++i) {
        // Gains are shown with three decimals and read back from that text, so 0.12345 appears as
        // 0.123 and is 0.123 after OK.
        fields_.setText(gainId(i), QString::fromStdString(pv::format("%5.3f", t.Gain[i])));
        fields_.setNumber(deviceId(i), t.Device[i]);
        fields_.setNumber(channelId(i), t.Channel[i]);
    }
}

bool CCalibrationTableDialog::takeRecords(CASIOCalibrationTable& t) {
    // The records are read into a separate table, so one that fails Check() leaves t untouched. An
    // empty string from Check() means that all records passed; otherwise it is the message to
    // show.
    CASIOCalibrationTable read;
    for (int i = 0; i < pv::MaxOutputChannels; ++i) {
        read.Gain[i] = pv::toDouble(pv::toLatin(fields_.text(gainId(i))));
        read.Device[i] = pv::toInt(pv::toLatin(fields_.text(deviceId(i))));
        read.Channel[i] = pv::toInt(pv::toLatin(fields_.text(channelId(i))));
    }
    const std::string why = read.Check();
    if (!why.empty()) {
        pv::messageBox(why, pv::MbOk | pv::MbIconWarning);
        return false;
    }
    t = read;
    return true;
}

void CCalibrationTableDialog::accept() {
    if (!takeRecords(table_)) return;
    QDialog::accept();
}

void CCalibrationTableDialog::onLoad() {
    const QString path = chooser_(this, {"Load ASIO Reference Table", "*.ref", RefFilter, pv::path::shown(pv::path::currentFolder()), false});
    if (path.isEmpty()) return;
    // Loading into a copy keeps table_ as it is until OK or Save. If the load fails, the fields
    // also keep what they showed.
    CASIOCalibrationTable loaded = table_;
    if (loaded.LoadTable(pv::path::toStored(path))) showRecords(loaded);
}

void CCalibrationTableDialog::onSave() {
    // SaveTable() writes table_, so the fields have to be taken first. A refused record ends the
    // save before a file name is asked for.
    if (!takeRecords(table_)) return;
    const QString path = chooser_(this, {"Save ASIO Reference Table", "*.ref", RefFilter, pv::path::shown(pv::path::currentFolder()), true});
    if (path.isEmpty()) return;
    table_.SaveTable(pv::path::toStored(path));
}

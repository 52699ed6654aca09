#pragma once
// The message sink of the running program: a Qt message box with the
// program's buttons and icon. Texts are decoded from Windows-1252.
#include "platform/MessageSink.h"

namespace pv {

class GuiMessageSink : public MessageSink {
public:
    int show(const std::string& text, const std::string& caption, unsigned flags) override;
};

}  // namespace pv

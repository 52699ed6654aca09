/*
 * Rolls a text upwards over a drawn background, one pixel per timer tick. The first show renders
 * the whole text once into block_ and starts the timer; each tick then combines background and
 * block at the current scroll_ into work_, and painting only copies work_ to the screen.
 */
#include "document/ui/CreditsStatic.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "platform/LogFont.h"
#include "platform/Text1252.h"
#include "platform/ui/FontMap.h"

namespace {

constexpr int BackgroundWidth = 541;
constexpr int BackgroundHeight = 129;

QImage makeBackground()
{
    // A quiet light gradient with a few soft bands, so that the text stays
    // readable as it darkens the picture.
    QImage img(BackgroundWidth, BackgroundHeight, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, BackgroundWidth, BackgroundHeight);
    g.setColorAt(0.0, QColor(235, 242, 255));
    g.setColorAt(0.5, QColor(255, 255, 255));
    g.setColorAt(1.0, QColor(225, 235, 250));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 225, 245));
    p.drawEllipse(QPoint(50, 64), 38, 38);
    p.setBrush(QColor(190, 210, 240));
    p.drawEllipse(QPoint(50, 64), 22, 22);
    return img;
}

QFont creditsFont(bool bold)
{
    pv::LogFont lf = pv::makeFont("Arial", -20, bold ? 700 : 400);
    return pv::FontMap::toQFont(lf);
}

}  // namespace

CCreditsStatic::CCreditsStatic(QWidget* parent) : QWidget(parent)
{
    setObjectName("CreditsStatic");
    text_ = "\tPravolin\n";
    setFixedSize(BackgroundWidth, BackgroundHeight);
    // Qt no longer clears the widget before painting, so both branches of paintEvent have to cover
    // every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(TimerMs);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

CCreditsStatic::~CCreditsStatic() = default;

void CCreditsStatic::SetCredits(const std::string& text)
{
    text_ = text;  // shown only when set before the control is attached
}

CCreditsStatic::LineKind CCreditsStatic::kindOf(const std::string& line)
{
    if (!line.empty() && line[0] == '\t')
        return TitleLine;
    if (!line.empty() && line[0] == '\r')
        return HeadingLine;
    return PlainLine;
}

// Drops the whole run of the line's own marker: "\t\tA" gives "A", while "\t\rA" keeps its "\r". A
// line of markers alone becomes empty but still takes up a row.
std::string CCreditsStatic::stripMarkers(const std::string& line)
{
    const LineKind kind = kindOf(line);
    if (kind == PlainLine)
        return line;
    const char marker = line[0];
    const std::size_t first = line.find_first_not_of(marker);
    return first == std::string::npos ? std::string() : line.substr(first);
}

void CCreditsStatic::renderBlock()
{
    block_ = QImage(BlockWidth, BlockHeight, QImage::Format_RGB32);
    block_.fill(Qt::white);
    lineTops_.clear();

    QPainter p(&block_);
    const QFont bold = creditsFont(true);
    const QFont regular = creditsFont(false);
    int y = 0;
    std::size_t start = 0;
    // With "<=", text ending in a newline gets one more, empty line: for "A\n" the second pass
    // starts at 2, the text's size.
    while (start <= text_.size()) {
        std::size_t end = text_.find('\n', start);
        if (end == std::string::npos)
            end = text_.size();
        const std::string line = text_.substr(start, end - start);
        const LineKind kind = kindOf(line);
        const QFont& font = kind == PlainLine ? regular : bold;
        p.setFont(font);
        p.setPen(kind == TitleLine ? QColor(255, 0, 0) : QColor(0, 0, 0));
        const QFontMetrics fm(font);
        lineTops_.push_back(y);
        // drawText takes the baseline, so the ascent is added to the line's top.
        p.drawText(QPoint(0, y + fm.ascent()), pv::fromLatin(stripMarkers(line)));
        y += fm.height();
        if (end == text_.size())
            break;
        start = end + 1;
    }
}

// The order matters: work_ takes its size from background_, and compose() needs both background_
// and block_. Composing before the timer starts gives the first paint a finished picture. The
// block starts just below the bottom edge.
void CCreditsStatic::attach()
{
    attached_ = true;
    background_ = makeBackground();
    work_ = QImage(background_.size(), QImage::Format_RGB32);
    renderBlock();
    scroll_ = height();
    compose();
    timer_.start();
}

void CCreditsStatic::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!attached_)
        attach();
}

// Composes first and moves afterwards, so the last position drawn is -BlockHeight, with the block
// wholly above the control; the next tick starts again from the bottom.
void CCreditsStatic::step()
{
    if (!attached_)
        return;
    compose();
    --scroll_;
    if (scroll_ < -BlockHeight)
        scroll_ = height();
    update();
}

void CCreditsStatic::compose()
{
    const int W = width();
    const int H = height();
    if (work_.size() != QSize(W, H))
        work_ = QImage(W, H, QImage::Format_RGB32);
    // Each frame is rebuilt from the background, because ANDing onto the previous one would leave
    // the old text behind.
    work_.fill(Qt::white);
    {
        QPainter p(&work_);
        p.drawImage(QPoint(0, 0), background_);
        // The block is combined with a bitwise AND: white leaves the
        // background, text darkens it. Only the rows above VisibleEnd show.
        const int rows = std::min(VisibleEnd - scroll_, BlockHeight);
        // Zero or less while the block's top is at or below VisibleEnd; 10 pixels above it, the
        // block's first 10 rows are drawn.
        if (rows > 0) {
            // Red title text (255, 0, 0) over (235, 242, 255) gives (235, 0, 0).
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            p.drawImage(QPoint(BlockX, scroll_), block_, QRect(0, 0, BlockWidth, rows));
        }
    }
}

void CCreditsStatic::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (attached_)
        p.drawImage(QPoint(0, 0), work_);
    else
        p.fillRect(rect(), Qt::white);
}

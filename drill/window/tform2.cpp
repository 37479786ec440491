#include "tform2.h"

#include "accessibility.h"
#include "centredbox.h"
#include "failure.h"
#include "layouthandlers.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

TForm2 *Form2 = nullptr;

namespace {
// What the answer box adds to its text height: a sunken border and a margin, top and bottom.
constexpr int EditBorderHeight = 8;

// Fonts that stand in for a missing Tahoma: the desktop's own sans (Noto Sans, say) often has a
// taller line at the same size, which would scale every component. Both have Tahoma's 13-pixel
// line at 11 pixels; NanumGothic comes with the program's Korean font.
const QStringList TahomaStandIns{QStringLiteral("DejaVu Sans"), QStringLiteral("NanumGothic")};
} // namespace

TForm2::TForm2(const QString &applicationTitle, QWidget *parent)
try : QWidget(parent), m_applicationTitle(applicationTitle) {
    Form2 = this;
    accessibility::installInterfaces();
    {
        LayoutConnectionCheck connections;
        setupUi(this);
        connections.verify();
    }
    accessibility::markTimeBar(ProgressBar1, drill::GameTicks);

    // The layout holds no timer of its own; its settings are properties of the form.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(layoutProperty(*this, "Timer1.Interval").toInt());
    // A coarse timer may fire 5% early; a game must last its full twenty seconds.
    Timer1->setTimerType(Qt::PreciseTimer);
    bindLayoutHandler(*Timer1, "timeout()", *this,
                      layoutProperty(*this, "Timer1.OnTimer").toString());
    if (layoutProperty(*this, "Timer1.Enabled").toBool())
        Timer1->start();

    const int designed = designedTextHeight();
    int textHeight = QFontMetrics(font()).height();
    if (textHeight != designed && keepStandInOfDesignedHeight())
        textHeight = QFontMetrics(font()).height();
    if (textHeight != designed)
        scaleComponents(textHeight);
    // Auto-size labels take the size of their text from the start.
    for (QLabel *label : {Label1, Label2, Label3})
        label->adjustSize();
    updateClientExtent();
    followKeyboardFocus();

    runLayoutHandler(*this, layoutProperty(*this, "OnCreate").toString());
} catch (...) {
    // The window was never made: nothing may refer to it.
    Form2 = nullptr;
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The layout gives the window its font before it makes a single component, so a stand-in
    // added here is the font every component is first laid out in: none is laid out twice.
    if (event->type() == QEvent::FontChange && !m_fontChosen) {
        m_fontChosen = true;
        chooseWindowFont();
    }
}

void TForm2::chooseWindowFont()
{
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(font().family(), Qt::CaseInsensitive))
        return;
    for (const QString &standIn : TahomaStandIns) {
        if (installed.contains(standIn)) {
            // The stand-in alone, not behind the missing family: a family that is not installed
            // sends Qt through fontconfig's whole fallback list for every script it draws, a
            // cost the window would pay only to end at the stand-in. Hangul still comes from
            // the platform's fallback for characters the stand-in lacks.
            m_designedFamily = font().family();
            QFont windowFont = font();
            windowFont.setFamily(standIn);
            setFont(windowFont);
            return;
        }
    }
}

bool TForm2::keepStandInOfDesignedHeight()
{
    if (m_designedFamily.isEmpty())
        return false;
    // The designed size in pixels, whatever the screen's resolution.
    const int designedPixels =
        qRound(font().pointSizeF() * layoutProperty(*this, "PixelsPerInch").toInt() / 72.0);
    const QStringList installed = QFontDatabase::families();
    // No stand-in of the designed height: the layout's own family, as the desktop resolves it.
    QString kept = m_designedFamily;
    for (const QString &standIn : TahomaStandIns) {
        QFont candidate(standIn);
        candidate.setPixelSize(designedPixels);
        if (installed.contains(standIn) &&
            QFontMetrics(candidate).height() == designedTextHeight()) {
            kept = standIn;
            break;
        }
    }
    if (kept == font().family())
        return false;
    QFont windowFont = font();
    windowFont.setFamily(kept);
    setFont(windowFont);
    return true;
}

void TForm2::followKeyboardFocus()
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && ClientArea->isAncestorOf(now))
            ScrollBox->ensureWidgetVisible(now);
    });
}

void TForm2::scaleComponents(int textHeight)
{
    const int designed = designedTextHeight();
    const auto scale = [&](int v) { return (v * textHeight + designed / 2) / designed; };
    for (QWidget *component : ClientArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect r = component->geometry();
        component->setGeometry(scale(r.x()), scale(r.y()), scale(r.width()), scale(r.height()));
    }
    // The answer box's height follows its text: the text height and its border.
    Edit1->resize(Edit1->width(), textHeight + EditBorderHeight);
    updateClientExtent();
}

int TForm2::designedTextHeight() const
{
    const QVariant designed = layoutProperty(*this, "TextHeight");
    if (designed.toInt() <= 0)
        throw std::runtime_error("The layout's TextHeight is " + designed.toString().toStdString() +
                                 ", which is no height");
    return designed.toInt();
}

void TForm2::updateClientExtent()
{
    QRect extent;
    for (QWidget *component : ClientArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!component->isHidden())
            extent |= component->geometry();
    }
    ClientArea->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
}

void TForm2::setAutoSizeCaption(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    label->adjustSize();
    updateClientExtent();
}

QString TForm2::prompt() const
{
    return Label1->text();
}

void TForm2::setPrompt(const QString &text)
{
    setAutoSizeCaption(Label1, text);
    // Said even when the same word comes twice: it is a new word to type.
    speech()->wordShown(text);
}

QString TForm2::answer() const
{
    return Edit1->text();
}

void TForm2::setAnswer(const QString &text)
{
    if (Edit1->text() != text)
        Edit1->setText(text);
}

void TForm2::setCorrectPictureVisible(bool visible)
{
    Image1->setVisible(visible);
    updateClientExtent();
    if (visible)
        speech()->answerJudged(true);
}

void TForm2::setWrongPictureVisible(bool visible)
{
    Image2->setVisible(visible);
    updateClientExtent();
    if (visible)
        speech()->answerJudged(false);
}

void TForm2::setTimeBar(std::int32_t position)
{
    ProgressBar1->setPosition(position);
    accessibility::setElapsedSeconds(ProgressBar1, position);
}

void TForm2::setScoreBar(std::int32_t position)
{
    ProgressBar2->setPosition(position);
}

void TForm2::setScoreText(const QString &text)
{
    setAutoSizeCaption(Label3, text);
    speech()->scoreShown(text);
}

accessibility::SpokenFeedback *TForm2::speech()
{
    if (!m_speech)
        m_speech = new accessibility::SpokenFeedback(this);
    return m_speech;
}

void TForm2::focusAnswer()
{
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm2::setTimerEnabled(bool enabled)
{
    // QTimer::start restarts a running timer; an enabled timer must keep its rhythm.
    if (enabled && !Timer1->isActive())
        Timer1->start();
    else if (!enabled)
        Timer1->stop();
}

QMargins TForm2::boxFrame() const
{
    // Qt may not know this window's frame yet when it has not been moved since it was framed.
    if (!m_boxFrame.isNull() || !windowHandle())
        return m_boxFrame;
    return windowHandle()->frameMargins();
}

void TForm2::message(const QString &text)
{
    CentredBox box(QMessageBox::NoIcon, m_applicationTitle, text, boxFrame());
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    m_boxFrame = box.frame();
}

bool TForm2::askYesNo(const QString &text)
{
    CentredBox box(QMessageBox::Information, QStringLiteral("Information"), text, boxFrame());
    QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    // The escape button also answers the title bar's close button.
    box.setEscapeButton(no);
    box.exec();
    m_boxFrame = box.frame();
    return box.clickedButton() == yes;
}

// Each handler reports its own failure and skips the rest of its work; nothing unwinds into Qt.

void TForm2::FormCreate()
{
    runHandler([] { drill::FormCreate(); });
}

void TForm2::Button1Click()
{
    runHandler([this] { drill::Button1Click(*this); });
}

void TForm2::Edit1KeyPress(QChar &key)
{
    runHandler([this, &key] { drill::Edit1KeyPress(*this, key); });
}

void TForm2::Timer1Timer()
{
    runHandler([this] { drill::Timer1Timer(*this); });
}

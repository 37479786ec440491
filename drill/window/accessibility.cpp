#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QProgressBar>
#include <QTimer>

namespace accessibility {

namespace {

// Set on the time bar by markTimeBar and setElapsedSeconds; the bar's own value stops at its
// maximum.
constexpr char TimeBarProperty[] = "timeBar";
constexpr char SecondsProperty[] = "elapsedSeconds";
constexpr char TotalProperty[] = "totalSeconds";

// The time bar as a value in seconds, from 0 to the length of a game.
class TimeBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TimeBarAccessible(QWidget *bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return secondsText(seconds(), total());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return seconds(); }
    // The time is the drill's to set, not the user's.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return total(); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const QProgressBar *bar() const { return static_cast<const QProgressBar *>(object()); }
    int seconds() const
    {
        const QVariant seconds = bar()->property(SecondsProperty);
        return seconds.isValid() ? seconds.toInt() : bar()->value();
    }
    int total() const
    {
        const QVariant total = bar()->property(TotalProperty);
        return total.isValid() ? total.toInt() : bar()->maximum();
    }
};

QAccessibleInterface *drillInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("accessibility::Announcement"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    if (className == QLatin1String("DrillProgressBar") &&
        object->property(TimeBarProperty).toBool())
        return new TimeBarAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(drillInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QString secondsText(int seconds, int total)
{
    return QStringLiteral("%1초 / %2초").arg(seconds).arg(total);
}

void markTimeBar(QProgressBar *bar, int total)
{
    bar->setProperty(TimeBarProperty, true);
    bar->setProperty(TotalProperty, total);
    // A screen reader that was already listening while the layout was built has had the bar
    // described as a plain one: that description goes, and the next one asked for is the time's.
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(bar);
    if (described && !dynamic_cast<TimeBarAccessible *>(described))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(described));
}

void setElapsedSeconds(QProgressBar *bar, int seconds)
{
    const QVariant before = bar->property(SecondsProperty);
    const bool changed = (before.isValid() ? before.toInt() : bar->value()) != seconds;
    bar->setProperty(SecondsProperty, seconds);
    if (changed) {
        QAccessibleValueChangeEvent event(bar, seconds);
        QAccessible::updateAccessibility(&event);
    }
}

QString spokenFeedback(bool judged, bool right, const QString &score, const QString &word)
{
    QStringList parts;
    if (judged) {
        parts << (right ? QStringLiteral("맞았습니다, 점수 %1")
                        : QStringLiteral("틀렸습니다, 점수 %1"))
                     .arg(score);
    }
    if (!word.isEmpty())
        parts << word;
    return parts.join(QStringLiteral(". "));
}

Announcement::Announcement(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcement"));
    // No size: it paints nothing over the window, and no click or key can reach it.
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcement::announce(const QString &text)
{
    // Screen readers speak a notification as it appears, with the name it has then.
    hide();
    setAccessibleName(text);
    show();
}

SpokenFeedback::SpokenFeedback(QWidget *window)
    : QObject(window), m_announcement(new Announcement(window))
{
}

void SpokenFeedback::wordShown(const QString &word)
{
    m_word = word;
    m_wordPending = true;
    schedule();
}

void SpokenFeedback::answerJudged(bool right)
{
    m_judged = true;
    m_right = right;
    schedule();
}

void SpokenFeedback::scoreShown(const QString &score)
{
    m_score = score;
    schedule();
}

void SpokenFeedback::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, &SpokenFeedback::flush);
}

void SpokenFeedback::flush()
{
    m_pending = false;
    // A picture shown alone is not an answer: the result goes out with the next word.
    if (!m_wordPending)
        return;
    const QString text = spokenFeedback(m_judged, m_right, m_score, m_word);
    m_wordPending = false;
    m_judged = false;
    if (text.isEmpty())
        return;
    m_announcement->announce(text);
}

} // namespace accessibility

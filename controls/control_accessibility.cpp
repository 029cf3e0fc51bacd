/*
 * Wraps panels and static texts in one accessible interface class that reads name, value and state
 * from the live widget at each query. The role and whether the control can be pressed are settled
 * when the factory creates the interface, so a panel's caption, lamp setting and OnClick should be
 * in place before the first query. The covering test feeds the reported state, and the naming pass
 * fills in names for controls whose interface gives none.
 */
#include "controls/control_accessibility.h"

#include "controls/tcontrol.h"
#include "controls/tpanel.h"
#include "controls/tstatictext.h"

#include <QAccessibleWidget>
#include <QRegion>

namespace vettrel {

namespace {

QString fallbackName(const QWidget *widget)
{
    if (const auto *panel = qobject_cast<const TPanel *>(widget); panel && !panel->Caption().trimmed().isEmpty())
        return panel->Caption().trimmed();
    // TControl is no QObject, so this takes dynamic_cast. A hint "Start\rF5" gives "Start"; a hint
    // with a blank first line gives an empty name and does not fall through to objectName.
    if (const auto *control = dynamic_cast<const TControl *>(widget); control && !control->Hint().isEmpty())
        return control->Hint().section(QLatin1Char('\r'), 0, 0).trimmed();
    return widget->objectName();
}

// The result can be null, for instance for a panel that is no lamp, so callers must check it.
const TPanel *lampOf(const QWidget *widget)
{
    if (const auto *spot = qobject_cast<const TStaticText *>(widget))
        return spot->StateLamp();
    const auto *panel = qobject_cast<const TPanel *>(widget);
    return panel && panel->isLamp() ? panel : nullptr;
}

class ControlAccessible : public QAccessibleWidget {
public:
    ControlAccessible(QWidget *widget, QAccessible::Role role, bool pressable)
        : QAccessibleWidget(widget, role), pressable_(pressable)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return widget()->accessibleName().isEmpty() ? fallbackName(widget()) : widget()->accessibleName();
        if (t == QAccessible::Value) {
            const TPanel *lamp = lampOf(widget());
            return lamp ? lamp->StateText() : QString();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (coveredBySiblings(widget())) {
            s.invisible = true;
            s.offscreen = true;
        }
        // A static text tied to a lamp is not checkable itself; it tells the lamp's state through
        // its value text.
        if (const auto *lamp = qobject_cast<const TPanel *>(widget()); lamp && lamp->isLamp()) {
            s.checkable = true;
            s.checked = lamp->Lit();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable_)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        if (!pressable_ || action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (auto *panel = qobject_cast<TPanel *>(widget()))
            panel->Click();
        else if (auto *spot = qobject_cast<TStaticText *>(widget()))
            spot->Click();
    }

private:
    bool pressable_;
};

// Qt names the class as moc wrote it, with its namespace.
QAccessibleInterface *controlInterface(const QString &className, QObject *object)
{
    // Qt asks the factory again with each base class name in turn, so a subclass without an
    // interface of its own still gets this one.
    if (className == QLatin1String(TStaticText::staticMetaObject.className()))
        return new ControlAccessible(static_cast<QWidget *>(object), QAccessible::Button, true);
    if (className == QLatin1String(TPanel::staticMetaObject.className())) {
        auto *panel = static_cast<TPanel *>(object);
        if (panel->isLamp())
            return new ControlAccessible(panel, QAccessible::Button, bool(panel->OnClick));
        const auto role = panel->Caption().isEmpty() ? QAccessible::Graphic : QAccessible::Pane;
        return new ControlAccessible(panel, role, bool(panel->OnClick));
    }
    // Null tells Qt to go on looking, which leaves other widgets with their standard interfaces.
    return nullptr;
}

} // namespace

void installControlAccessibility()
{
    // The static's initialiser runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void nameControlsForAccessibility(QWidget *root)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!dynamic_cast<TControl *>(w) || !w->accessibleName().isEmpty())
            continue;
        // Asking the interface first keeps names that Qt already derives, such as a button's text,
        // from being overridden.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (iface && iface->text(QAccessible::Name).isEmpty())
            w->setAccessibleName(fallbackName(w));
    }
}

bool coveredBySiblings(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent || widget->isWindow())
        return false;
    const QRect own = widget->geometry();
    QRegion shown(own);
    const QObjectList &siblings = parent->children();
    // Qt keeps child widgets in stacking order, bottom first, so the siblings after this one lie
    // above it.
    for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(widget)) + 1; i < siblings.size(); ++i)
        if (const auto *above = qobject_cast<const QWidget *>(siblings.at(i)); above && !above->isWindow() && above->isVisibleTo(parent))
            shown -= above->geometry();
    qint64 area = 0;
    // Covered means less than a twentieth shows. Of a 200 by 100 widget, one free column leaves
    // 100 pixels, and 2000 < 20000 holds; ten columns leave 1000, and 20000 < 20000 does not. An
    // empty widget never counts as covered.
    for (const QRect &r : shown)
        area += qint64(r.width()) * r.height();
    // Property_Connection shows one pixel column beside the table's panel.
    return area * 20 < qint64(own.width()) * own.height();
}

} // namespace vettrel

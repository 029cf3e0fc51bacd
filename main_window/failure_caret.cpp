// After the failure box of a statement the engine refused, the editor's
// caret goes where the engine says the text failed, when the editor shows
// that text; the text itself is not touched.
#include "controls/event_guard.h"
#include "data_access/errors.h"
#include "data_access/tadocommand.h"
#include "data_access/tadoquery.h"
#include "main_window/globals.h"
#include "main_window/tform1.h"

#include <QPointer>

#include <memory>

namespace vettrel {

namespace {

// The refusal in a failure's chain that says where its text failed.
const EOleException *positionedRefusal(std::exception_ptr failure, std::exception_ptr &holder)
{
    for (int depth = 0; failure && depth < 64; ++depth) {
        holder = failure;
        try {
            std::rethrow_exception(failure);
        } catch (const EOleException &e) {
            if (e.position())
                return &e;
            failure = e.inner();
        } catch (const Exception &e) {
            failure = e.inner();
        } catch (...) {
            return nullptr;
        }
    }
    return nullptr;
}

// Line breaks as the editor's document counts them: one character each.
QString asDocument(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The query's SQL ends every line with a break, the editor's text may not.
QString withoutFinalBreaks(QString text)
{
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// The window's wrapper of the failure handler: the box first, then the caret.
struct FailureWatch {
    FailureHandler previous;
    FailureHandler placeCaret; // while the window lives
};

struct CaretAfterFailure {
    std::shared_ptr<FailureWatch> watch;
    void operator()(std::exception_ptr failure) const
    {
        if (watch->previous)
            watch->previous(failure); // the box, closed when this returns
        if (watch->placeCaret)
            watch->placeCaret(failure);
    }
};

// Undoes the wrapper with the window, unless a handler set since replaced it.
class FailureWatchOwner : public QObject {
public:
    FailureWatchOwner(QObject *parent, std::shared_ptr<FailureWatch> watch) : QObject(parent), watch_(std::move(watch)) {}
    ~FailureWatchOwner() override
    {
        FailureHandler current = setFailureHandler({});
        const auto *ours = current.target<CaretAfterFailure>();
        setFailureHandler(ours && ours->watch == watch_ ? watch_->previous : std::move(current));
    }

private:
    std::shared_ptr<FailureWatch> watch_;
};

} // namespace

void TForm1::watchFailures()
{
    auto watch = std::make_shared<FailureWatch>();
    QPointer<TForm1> form(this);
    watch->placeCaret = [form](std::exception_ptr failure) {
        if (form)
            form->placeCaretAtFailure(failure);
    };
    watch->previous = setFailureHandler(CaretAfterFailure{watch});
    new FailureWatchOwner(this, watch);
}

void TForm1::placeCaretAtFailure(std::exception_ptr failure)
{
    std::exception_ptr holder;
    const EOleException *refusal = positionedRefusal(failure, holder);
    if (!refusal)
        return;
    QString text;
    if (refusal->source() == ADOCommand1->Name() && SelectedComponent == 2)
        text = ADOCommand1->CommandText();
    else if (refusal->source() == ADOQuery1->Name() && SelectedComponent == 3)
        text = ADOQuery1->SQLText();
    else
        return;
    const qsizetype position = *refusal->position();
    // The editor may hold another text by now (typed, not written back).
    const QString shown = withoutFinalBreaks(asDocument(Memo_SQL->Text()));
    if (position > text.size() || shown != withoutFinalBreaks(asDocument(text)))
        return;
    QTextCursor caret = Memo_SQL->textCursor();
    caret.setPosition(int(qMin(asDocument(text.left(position)).size(), shown.size())));
    Memo_SQL->setTextCursor(caret);
    Memo_SQL->setFocus(Qt::OtherFocusReason);
}

} // namespace vettrel

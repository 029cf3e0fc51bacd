/*
 * Shows the statement being run and records the user's wish to cancel it. The constructor builds
 * the labels and buttons once; showProgress fills them from a StatementEvent and brings up the
 * window if it is hidden, and reset hides it and clears the wish. Cancelling stops nothing by
 * itself: reject only raises the flag that cancelPressed() reports.
 */
#include "feedback/progress_window.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vettrel {

namespace {
constexpr int kShownTextLength = 300;
}

ProgressWindow::ProgressWindow(QWidget *parent)
    : QDialog(parent), component_(new QLabel(this)), text_(new QLabel(this)), elapsed_(new QLabel(this)),
      rows_(new QLabel(this)), cancel_(new QPushButton(QStringLiteral("Отмена"), this)),
      journal_(new QPushButton(QStringLiteral("Журнал"), this))
{
    setObjectName(QStringLiteral("ProgressWindow"));
    // A window of its own: not the main window's fixed colours and font.
    setPalette(QApplication::palette());
    setFont(QApplication::font());
    setWindowTitle(QStringLiteral("Выполняется…"));
    // Modal by the operation's gate (OperationGate), not by Qt's modality.
    setWindowModality(Qt::NonModal);
    component_->setObjectName(QStringLiteral("Component"));
    text_->setObjectName(QStringLiteral("Text"));
    elapsed_->setObjectName(QStringLiteral("Elapsed"));
    rows_->setObjectName(QStringLiteral("Rows"));
    cancel_->setObjectName(QStringLiteral("Cancel"));
    journal_->setObjectName(QStringLiteral("ShowJournal"));
    // Enter and Esc stay Cancel's.
    journal_->setAutoDefault(false);
    text_->setWordWrap(true);
    // Left to detect the format itself, the label could render a statement containing tags as rich
    // text.
    text_->setTextFormat(Qt::PlainText);
    text_->setMinimumWidth(360);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Компонент:"), component_);
    form->addRow(QStringLiteral("Выполняет:"), text_);
    form->addRow(QStringLiteral("Прошло:"), elapsed_);
    form->addRow(QStringLiteral("Получено строк:"), rows_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выполняется…"), this));
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(journal_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::reject);
    connect(journal_, &QPushButton::clicked, this, &ProgressWindow::journalRequested);
}

void ProgressWindow::showProgress(const StatementEvent &e)
{
    component_->setText(QStringLiteral("%1 (%2)").arg(e.component, e.engine));
    // A text of 1000 characters shows its first 300 and the ellipsis; one of exactly 300 stays
    // whole.
    const QString text = e.text.size() > kShownTextLength ? e.text.left(kShownTextLength) + u'…' : e.text;
    text_->setText(text);
    // 2340 ms reads as 2.3, with the locale's decimal mark.
    elapsed_->setText(QStringLiteral("%1 с").arg(QLocale().toString(e.elapsedMs / 1000.0, 'f', 1)));
    // A negative count is shown as zero.
    rows_->setText(e.rows < 0 ? QStringLiteral("0") : QLocale().toString(e.rows));
    if (!isVisible())
        show();
}

void ProgressWindow::reset()
{
    // Without this the next operation would start out as already cancelled, with a dead button.
    cancelPressed_ = false;
    cancel_->setEnabled(true);
    hide();
}

void ProgressWindow::reject()
{
    // The window stays until the engine has stopped; the operation closes it.
    cancelPressed_ = true;
    // QDialog::reject is not called, as it would hide the window at once.
    cancel_->setEnabled(false);
}

} // namespace vettrel

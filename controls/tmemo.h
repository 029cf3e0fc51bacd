#pragma once
// A multi-line text box whose text reads and writes with CR LF line breaks.
#include "controls/tcolor.h"
#include "controls/tcontrol.h"

#include <QPlainTextEdit>

namespace vettrel {

class TMemo : public QPlainTextEdit, public TControl {
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent);

    // Every line break as CR LF.
    QString Text() const;
    // Replaces the whole text; CR LF, LF and CR all break lines.
    void setText(const QString &text);
    void Clear();
    void AppendLine(const QString &line);
    QStringList Lines() const;

    TColor Color() const { return color_; }
    void setColor(TColor color);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setLines(const QStringList &lines);
    TColor color_ = clWindow;
};

} // namespace vettrel

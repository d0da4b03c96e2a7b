#include "platform/desktop/ControlWidgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionFrame>

#include "platform/container/CommandButton.h"
#include "platform/container/Label.h"
#include "platform/desktop/ErrorBoundary.h"
#include "platform/desktop/QtText.h"

namespace zt {

// Mnemonics ("&Exit") are the control's own business; the caption is shown as it stands.
CommandButtonWidget::CommandButtonWidget(std::shared_ptr<CommandButton> button, QWidget* parent)
    : QPushButton(parent), button_(std::move(button)) {
    // The form decides what Enter presses (Form::pressEnter), not Qt's dialog.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { guard([&] { button_->click(); }); });
    refresh();
}

void CommandButtonWidget::refresh() {
    setText(toQString(button_->caption()));
    setEnabled(button_->enabled());
    setVisible(button_->visible());
    setDefault(button_->isDefault());
}

void CommandButtonWidget::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CommandButtonWidget::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::ButtonText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(4, 4, -5, -5));
}

LabelWidget::LabelWidget(std::shared_ptr<Label> label, QWidget* parent)
    : QLabel(parent), label_(std::move(label)) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    refresh();
}

void LabelWidget::refresh() {
    setText(toQString(label_->caption()));
    Qt::Alignment h = label_->alignment() == 1   ? Qt::AlignRight
                      : label_->alignment() == 2 ? Qt::AlignHCenter
                                                 : Qt::AlignLeft;
    setAlignment(h | Qt::AlignTop);
    setVisible(label_->visible());
    fitCaption();
}

void LabelWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitCaption();
}

void LabelWidget::fitCaption() {
    // Forms are laid out in twips for a narrow dialog font; the toolkit's font is wider. A
    // caption that would be cut off in a one-line label is drawn a little smaller instead, down
    // to three quarters of the size, so that it stays whole.
    setFont(QFont());  // back to the font the label inherits
    const QFont base = font();
    if (width() <= 0 || text().isEmpty()) return;
    QFontMetrics wide(base);
    if (height() >= 2 * wide.lineSpacing()) return;
    // A field placed over the label's end hides what lies under it.
    int room = width();
    if (QWidget* parent = parentWidget())
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w == this || w->isHidden()) continue;
            const QRect g = w->geometry();
            if (g.left() > x() && g.left() < x() + room && g.intersects(geometry()))
                room = g.left() - x();
        }
    const qreal size = base.pointSizeF();
    if (size <= 0) return;
    QFont f = base;
    for (qreal s = size; s >= size * 0.75; s -= 0.25) {
        f.setPointSizeF(s);
        if (QFontMetrics(f).horizontalAdvance(text()) <= room) {
            if (s < size) setFont(f);
            return;
        }
    }
    f.setPointSizeF(size * 0.75);
    setFont(f);
}

ControlPanelWidget::ControlPanelWidget(QWidget* parent, const std::vector<uint8_t>& face)
    : QWidget(parent) {
    if (!face.empty()) face_.loadFromData(face.data(), static_cast<uint>(face.size()));
}

void ControlPanelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!face_.isNull()) {
        p.drawPixmap(rect(), face_);
        return;
    }
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = 1;
    option.state |= QStyle::State_Raised;
    p.fillRect(rect(), palette().button());
    style()->drawPrimitive(QStyle::PE_Frame, &option, &p, this);
}

}  // namespace zt

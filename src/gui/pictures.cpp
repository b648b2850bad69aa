/*
 * Paints the picture buttons and the program icon with QPainter instead of loading bitmaps. The
 * styles come from a JSON resource, read once on first use into a table keyed by picture number,
 * which picture_size and draw_picture both consult. draw_picture lays down shadow, body, glyph and
 * label in that order, each over the last, with "close_circle" taking a path of its own. The icon
 * needs no table: its shapes are fractions of the requested size.
 */
#include "gui/pictures.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>

namespace retrodisk::gui {

namespace {

// One row of the table. A pressed picture is a full copy of its normal one with `pressed` set, so
// drawing needs no second lookup.
struct PictureStyle {
    QString label;
    QSize size;
    QColor face;
    QString glyph;
    bool pressed = false;
};

// Works in two passes, because a pressed entry may stand before the picture it refers to. If the
// resource cannot be opened the table is empty and all numbers count as unknown.
std::map<int, PictureStyle> load_styles() {
    std::map<int, PictureStyle> styles;
    QFile file(":/pictures.json");
    if (!file.open(QIODevice::ReadOnly)) return styles;
    const QJsonArray pictures = QJsonDocument::fromJson(file.readAll()).object().value("pictures").toArray();
    for (const auto& value : pictures) {
        const QJsonObject o = value.toObject();
        if (o.contains("pressed_of")) continue;
        const QJsonArray size = o.value("size").toArray();
        styles[o.value("number").toInt()] = {o.value("label").toString(), QSize(size[0].toInt(), size[1].toInt()),
                                            QColor(o.value("face").toString()), o.value("glyph").toString(), false};
    }
    for (const auto& value : pictures) {
        const QJsonObject o = value.toObject();
        // Entries without "pressed_of" look up -1 and are passed over, which relies on no picture
        // having that number. A pressed entry with an unknown base is dropped.
        auto base = styles.find(o.value("pressed_of").toInt(-1));
        if (base == styles.end()) continue;
        PictureStyle pressed = base->second;
        pressed.pressed = true;
        styles[o.value("number").toInt()] = pressed;
    }
    return styles;
}

const std::map<int, PictureStyle>& styles() {
    static const std::map<int, PictureStyle> table = load_styles();
    return table;
}

// Maps fractions of the box to a point: (0, 0) is the top left corner, (0.5, 1) the middle of the
// bottom edge. Glyphs drawn this way scale with their box.
QPointF at(const QRectF& box, qreal fx, qreal fy) { return {box.left() + fx * box.width(), box.top() + fy * box.height()}; }

void arrow(QPainter& p, QPointF from, QPointF to, qreal head) {
    p.drawLine(from, to);
    // Runs backwards, from the tip to the tail, so that the copies below start at the tip and
    // slant back 30 degrees to either side of the shaft.
    QLineF line(to, from);
    for (qreal turn : {30.0, -30.0}) {
        QLineF side = line;
        side.setLength(head);
        side.setAngle(line.angle() + turn);
        p.drawLine(side);
    }
}

// Expects a square box, since strokes and heads are sized from its width alone: a box 18 wide gets
// strokes of 2. An unknown glyph name draws nothing. The painter's pen and brush are left changed,
// so callers set their own afterwards.
void draw_glyph(QPainter& p, const QString& glyph, const QRectF& box, const QColor& ink) {
    qreal w = box.width();
    p.setPen(QPen(ink, std::max(1.0, w / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (glyph == "arrow_down") {
        arrow(p, at(box, 0.5, 0.1), at(box, 0.5, 0.85), w * 0.38);
        p.drawLine(at(box, 0.15, 0.95), at(box, 0.85, 0.95));
    } else if (glyph == "arrow_up") {
        arrow(p, at(box, 0.5, 0.9), at(box, 0.5, 0.15), w * 0.38);
        p.drawLine(at(box, 0.15, 0.05), at(box, 0.85, 0.05));
    } else if (glyph == "arrows_swap") {
        arrow(p, at(box, 0.1, 0.3), at(box, 0.9, 0.3), w * 0.3);
        arrow(p, at(box, 0.9, 0.72), at(box, 0.1, 0.72), w * 0.3);
    } else if (glyph == "power") {
        QRectF ring = box.adjusted(w * 0.12, w * 0.16, -w * 0.12, -w * 0.08);
        p.drawArc(ring, 120 * 16, -240 * 16);
        p.drawLine(at(box, 0.5, 0.05), at(box, 0.5, 0.5));
    } else if (glyph == "circling_arrows") {
        QRectF ring = box.adjusted(w * 0.15, w * 0.15, -w * 0.15, -w * 0.15);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arcs run from 20 to 160 and from 200 to 340 degrees, leaving two gaps of 40.
        p.drawArc(ring, 20 * 16, 140 * 16);
        p.drawArc(ring, 200 * 16, 140 * 16);
        qreal r = ring.width() / 2;
        QPointF c = ring.center();
        // The ends of the two arcs, at 160 and 340 degrees. The sine is subtracted because y grows
        // downwards on the screen.
        QPointF end1(c.x() + r * std::cos(160 * M_PI / 180), c.y() - r * std::sin(160 * M_PI / 180));
        QPointF end2(c.x() + r * std::cos(340 * M_PI / 180), c.y() - r * std::sin(340 * M_PI / 180));
        // The heads follow the counter-clockwise turn: down at the left end, up at the right one.
        arrow(p, end1 + QPointF(0, -w * 0.2), end1, w * 0.2);
        arrow(p, end2 + QPointF(0, w * 0.2), end2, w * 0.2);
    } else if (glyph == "folder") {
        QPainterPath path;
        path.moveTo(at(box, 0.05, 0.2));
        path.lineTo(at(box, 0.38, 0.2));
        path.lineTo(at(box, 0.48, 0.32));
        path.lineTo(at(box, 0.95, 0.32));
        path.lineTo(at(box, 0.95, 0.85));
        path.lineTo(at(box, 0.05, 0.85));
        path.closeSubpath();
        QColor fill = ink;
        fill.setAlpha(90);
        p.setBrush(fill);
        p.drawPath(path);
    } else if (glyph == "plus") {
        p.drawLine(at(box, 0.5, 0.12), at(box, 0.5, 0.88));
        p.drawLine(at(box, 0.12, 0.5), at(box, 0.88, 0.5));
    } else if (glyph == "question") {
        QFont font("Sans");
        font.setBold(true);
        // Qt wants a pixel size above zero, hence the floor of 1 for a tiny box.
        font.setPixelSize(std::max(1, static_cast<int>(box.height())));
        p.setFont(font);
        p.drawText(box, Qt::AlignCenter, "?");
    }
}

// A white cross on a red disc, on the window's background.
void draw_close_circle(QPainter& p, const QRectF& area, const QColor& face, bool pressed) {
    // The 2 taken off leaves a pixel on each side, so the pressed disc can shift by one and stay
    // inside the area.
    qreal d = std::min(area.width(), area.height()) - 2;
    QRectF disc(area.center().x() - d / 2, area.center().y() - d / 2, d, d);
    if (pressed) disc.translate(1, 1);
    // The centre of the shade lies up and to the left of the disc's, which makes the light seem to
    // fall from there.
    QRadialGradient shade(disc.center() - QPointF(d / 5, d / 5), d * 0.7);
    shade.setColorAt(0, (pressed ? face.lighter(150) : face.lighter(130)));
    shade.setColorAt(1, face.darker(115));
    p.setPen(QPen(face.darker(170), 1));
    p.setBrush(shade);
    p.drawEllipse(disc);
    p.setPen(QPen(Qt::white, std::max(1.5, d / 8), Qt::SolidLine, Qt::RoundCap));
    QRectF cross = disc.adjusted(d * 0.3, d * 0.3, -d * 0.3, -d * 0.3);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
}

// The label's font: a share of the picture's height, smaller when the label is long.
QFont label_font(const QString& text, const QSizeF& room, qreal pixels) {
    // Shrinks in steps of half a pixel until the text fits the width. The size is cut to whole
    // pixels, so 10.5 and 10 try the same font. At 6 or below it stops even if the text is still
    // too wide, which also ensures that the loop ends.
    QFont font("Sans");
    font.setBold(true);
    pixels = std::min(pixels, room.height() * 0.9);
    while (true) {
        font.setPixelSize(std::max(1, static_cast<int>(pixels)));
        if (pixels <= 6 || QFontMetricsF(font).horizontalAdvance(text) <= room.width()) break;
        pixels -= 0.5;
    }
    return font;
}

}  // namespace

// An unknown number gives a default QSize, for which isEmpty() is true.
QSize picture_size(int number) {
    auto it = styles().find(number);
    return it == styles().end() ? QSize() : it->second.size;
}

QPixmap draw_picture(int number, QSize size, qreal pixel_ratio) {
    // The pixmap is allocated in device pixels: 60 by 20 at a ratio of 2 makes 120 by 40. Setting
    // the ratio before painting lets all the code below work in logical pixels.
    QPixmap pixmap(size * pixel_ratio);
    pixmap.setDevicePixelRatio(pixel_ratio);
    pixmap.fill(Qt::transparent);
    auto it = styles().find(number);
    // An unknown number yields a fully transparent pixmap of the requested size, not a null one.
    if (it == styles().end() || size.isEmpty()) return pixmap;
    const PictureStyle& style = it->second;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The half pixel puts the middle of a one-pixel outline at the centre of a pixel, so at a
    // ratio of 1 straight edges stay sharp.
    QRectF area(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    if (style.glyph == "close_circle") {
        draw_close_circle(p, area, style.face, style.pressed);
        return pixmap;
    }
    QColor face = style.pressed ? style.face.lighter(135) : style.face;
    // Both bodies have the same size. The pressed one lies a pixel further right and down, just
    // where the shadow of the normal one falls, so the button seems to sink.
    QRectF body = style.pressed ? area.adjusted(1, 1, 0, 0) : area.adjusted(0, 0, -1, -1);
    if (!style.pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        qreal r = std::min(body.height(), body.width()) * 0.22;
        p.drawRoundedRect(body.translated(1, 1), r, r);
    }
    qreal radius = std::min(body.height(), body.width()) * 0.22;
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, face.lighter(140));
    gradient.setColorAt(0.5, face);
    gradient.setColorAt(1, face.darker(125));
    p.setPen(QPen(face.darker(170), 1));
    p.setBrush(gradient);
    p.drawRoundedRect(body, radius, radius);

    const QColor ink = Qt::white;
    qreal pad = std::max(2.0, body.height() * 0.12);
    QRectF inside = body.adjusted(pad, pad, -pad, -pad);
    bool glyph = !style.glyph.isEmpty();
    // With a body 60 wide the limit is 27: at 30 high the glyph goes above the label, at 20 beside
    // it.
    bool tall = glyph && body.height() >= body.width() * 0.45;  // a tile: glyph over label
    // Without a label the glyph gets the largest centred square that fits.
    if (style.label.isEmpty()) {
        qreal g = std::min(inside.width(), inside.height());
        draw_glyph(p, style.glyph, QRectF(inside.center().x() - g / 2, inside.center().y() - g / 2, g, g), ink);
        return pixmap;
    }
    QRectF text_room = inside;
    if (glyph && tall) {
        // The glyph takes 55 percent of the inner height; the label gets the rest, less half a pad
        // as a gap.
        qreal g = inside.height() * 0.55;
        draw_glyph(p, style.glyph, QRectF(inside.center().x() - g / 2, inside.top(), g, g), ink);
        text_room = QRectF(inside.left(), inside.top() + g + pad / 2, inside.width(), inside.height() - g - pad / 2);
    } else if (glyph && inside.height() >= 9) {
        qreal g = inside.height();
        draw_glyph(p, style.glyph, QRectF(inside.left(), inside.top(), g, g), ink);
        text_room = inside.adjusted(g + pad, 0, 0, 0);
    }
    // These are starting sizes that label_font may reduce: a body 20 high with the glyph beside
    // the label starts at 11 pixels.
    p.setFont(label_font(style.label, text_room.size(), tall ? body.height() * 0.22 : body.height() * 0.55));
    // The dark copy, slightly offset, must come first so that the white text lies on top of it as
    // its shadow.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(text_room.translated(0.8, 0.8), Qt::AlignCenter, style.label);
    p.setPen(ink);
    p.drawText(text_room, Qt::AlignCenter, style.label);
    return pixmap;
}

// Line widths have a floor of 1 so that small icons keep their outlines: s / 48 would be a third
// of a pixel at 16.
QPixmap draw_icon_pixmap(int pixels) {
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    qreal s = pixels;
    // A drive body with the four stripes of the home computers' rainbow.
    QRectF body(s * 0.06, s * 0.14, s * 0.88, s * 0.72);
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0, QColor("#5b5f66"));
    metal.setColorAt(1, QColor("#2b2e33"));
    p.setPen(QPen(QColor("#16181b"), std::max(1.0, s / 48)));
    p.setBrush(metal);
    p.drawRoundedRect(body, s * 0.1, s * 0.1);
    const QColor stripes[] = {QColor("#e8342c"), QColor("#f6c625"), QColor("#3bb54a"), QColor("#2a9fd8")};
    qreal band = s * 0.07;
    // The stripes lean right and overrun the body: the last starts at 0.73 of the size and its top
    // reaches 1.2, while the body ends at 0.94. The clip cuts them off there.
    p.setClipRect(body.adjusted(1, 1, -1, -1));
    for (int i = 0; i < 4; ++i) {
        QPainterPath stripe;
        qreal x = s * 0.52 + i * band;
        stripe.moveTo(x, body.bottom());
        stripe.lineTo(x + band, body.bottom());
        stripe.lineTo(x + band + s * 0.4, body.top());
        stripe.lineTo(x + s * 0.4, body.top());
        stripe.closeSubpath();
        p.fillPath(stripe, stripes[i]);
    }
    p.setClipping(false);
    QRectF platter(s * 0.14, s * 0.24, s * 0.46, s * 0.46);
    QRadialGradient shine(platter.center() - QPointF(s * 0.06, s * 0.06), platter.width() * 0.6);
    shine.setColorAt(0, QColor("#f2f4f7"));
    shine.setColorAt(1, QColor("#9aa1ab"));
    p.setPen(QPen(QColor("#16181b"), std::max(1.0, s / 64)));
    p.setBrush(shine);
    p.drawEllipse(platter);
    p.setBrush(QColor("#3a3d42"));
    p.drawEllipse(platter.center(), s * 0.05, s * 0.05);
    p.setPen(QPen(QColor("#c9ccd1"), std::max(1.0, s / 28), Qt::SolidLine, Qt::RoundCap));
    // The arm ends inside the platter, so it has to be drawn after it.
    p.drawLine(QPointF(s * 0.72, s * 0.76), QPointF(s * 0.43, s * 0.52));
    return pixmap;
}

QIcon program_icon() {
    QIcon icon;
    // Each size is drawn afresh rather than scaled, so the minimum line widths take effect in the
    // small ones.
    for (int pixels : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(draw_icon_pixmap(pixels));
    return icon;
}

}  // namespace retrodisk::gui

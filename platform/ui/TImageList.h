/*
 * Holds pictures addressed by index, each rescaled on entry to the one size fixed at construction.
 */
#pragma once

#include <QImage>
#include <QObject>
#include <QVector>

// A list of equally sized pictures, addressed by index.
class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(int width, int height, QObject *owner = nullptr) : QObject(owner), Width(width), Height(height) {}

    const int Width;
    const int Height;
    bool Transparent = false;
    QVector<QImage> Images;

    int Count() const { return int(Images.size()); }
    // QImage::scaled ignores aspect ratio here, so a 32×32 picture in a 16×16 list is squashed to
    // exactly 16×16.
    void Add(const QImage &image) { Images.append(image.scaled(Width, Height)); }
};

// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Icons and pictures of the program's own resources, by name, ignoring letter
// case ("FixCap" and "Fixcap" are one icon). Names are those of the resource
// files under resources/icons and resources/pictures without ".svg".

#include <QIcon>
#include <QPixmap>
#include <QString>

QIcon IconByName(const QString& name);

// A picture the build stored as bare pixels (resources/RenderPicture.cpp): width
// and height, 32 bits each, little-endian, then the rows' premultiplied RGBA
// bytes, uncompressed, so that showing it decodes nothing. Null when the
// resource `path` is missing or not that.
QPixmap BarePixels(const QString& path);

// The resource path of a picture or icon (":/icons/fixcap.svg"), or "" when none.
QString ArtworkPath(const QString& name);

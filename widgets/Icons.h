// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Icons and pictures of the program's own resources, by name, ignoring letter
// case ("FixCap" and "Fixcap" are one icon). Names are those of the resource
// files under resources/icons and resources/pictures without ".svg".

#include <QIcon>
#include <QString>

QIcon IconByName(const QString& name);

// The resource path of a picture or icon (":/icons/fixcap.svg"), or "" when none.
QString ArtworkPath(const QString& name);

// Test support: the colour elements of a profile in "colorprofiles.xml".
#pragma once

#include <QByteArray>

namespace sonvale {

// Eight colour elements 0 to 7 with the colours first, first + 1, ...
inline QByteArray Colors(int first) {
  QByteArray xml;
  for (int i = 0; i < 8; ++i)
    xml += "<color name=\"" + QByteArray::number(i) + "\">" + QByteArray::number(first + i) + "</color>";
  return xml;
}

}  // namespace sonvale

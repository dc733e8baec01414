// SPDX-License-Identifier: MIT
#pragma once

#include "diagram/diagram.h"

#include <QByteArray>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::diagram {

// The name qETRC's default types give a number's class (高速 for G, 动车组 for D, 普快 for 1001–5998, …), which
// pyETRC reads as well; 未知 for a number none of them covers.
std::string qetrc_type_name(std::string_view train_no);

struct DiagramFile {
    QByteArray bytes;                  // UTF-8 JSON, no byte-order mark
    std::vector<std::string> left_out; // a sentence for each train that could not be stored
};

// The diagram as qETRC and pyETRC open it (.pyetgr), CRSim importing it too: the line's stations with km strictly
// rising (km from the first station, or order numbers with the observed ruler named as ordinate where placed by
// it), and each train's calls on the line as rows whose two times are both filled, "HH:MM:SS" of the clock. A train
// with more than 24 hours between two neighbouring rows cannot be told apart from one a day shorter there: it is
// left out and named.
DiagramFile diagram_file(const Diagram& diagram);

} // namespace ostrel::diagram

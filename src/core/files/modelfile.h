#pragma once

#include "core/files/spreadlines.h"
#include "core/model/modeldocument.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

// The model file: "NumberGeophones,N", "ShotOffset,m", "GeophoneSpacing,m", then
// "Layer,i,thickness,velocity,dip" for i = 1 to n (n the half-space), in metres, m/s and degrees, numbers in
// the plain number-to-text form.

// Messages shown while reading (once per offending line; reading goes on).
inline constexpr const char* illegalGeophoneCountMessage = "Illegal number of geophones";
inline constexpr const char* shortLayerLineMessage = "A layer line was too short and was ignored";

// Writes the model's spread and layers 1..n. Returns false when the stream failed. The caller writes to a
// temporary file and renames it over the old one, so a failed save never destroys a file.
bool writeModelFile(std::ostream& out, const ModelDocument& model);

// What a model file holds.
struct ModelFile {
    int numGeophone = 10;      // below 1 only after illegalGeophoneCountMessage: not to be offered then
    double shotOffset = 10;    // m, with its sign
    double spacing = 10;       // m, absolute value; 10 when the file has no spacing line
    std::vector<layer> layers; // layers[0] the placeholder, then layers 1..n from the file, no gap

    bool countUsable() const { return numGeophone >= 1; }
};

struct ModelFileRead {
    bool ok = false;
    std::string error;                // when refused: what is wrong, naming the line ("Line 5: ...")
    ModelFile file;                   // when ok
    std::vector<std::string> notices; // messages to show, in the order of their lines (illegal count, short,
                                      // unnumbered and replaced layer lines, a data file's lines not read);
                                      // a refused read keeps them too
    std::vector<LineNotice> noticeParts; // the same notices, without the count of those not listed
    std::size_t unlistedNotices = 0;     // notices beyond maxListedNotices, only counted

    // The notices as told of a file that is not used after all (turned away for what it lacks): a layer
    // given again is then not "used in its place".
    std::vector<std::string> noticesIfUnused() const
    {
        return noticeTexts(noticeParts, unlistedNotices, false);
    }
};

// Reads a model file into a new value. Lines may come in any order; keys are compared without regard to case;
// unknown keys and empty lines are skipped, and so are a data file's "FirstGeophone" and "Time" lines unless
// `dataLines` says that no data is read from the file: then each of those not used is named (a "Time" line of
// fewer than 4 fields as the data reader names it). A later line overrides an earlier one (a "Layer" line one
// with the same number, with a notice naming the line not used and the one used in its place); fields after
// the fifth of a "Layer" line are ignored, and one with a number below 1 is skipped with a notice.
// Thickness and velocity are read as absolute values. Refused, with a message naming the line: a layer number
// that is not a whole number or is above 100, a velocity of 0, a dip of 90 degrees or more either way, a
// value that is not finite, more than 10,000 geophones, a gap in the layer numbers; and a file without any
// layer. Nothing is refused before the whole stream was read for the caller's model, which the reader never
// touches. A refused read keeps the notices of every line, before and after the line refused, for the caller
// to tell with it (refusalBox); a later line that replaces one is then used in its place no more. Every
// notice names its line; at most maxListedNotices are kept, the last one then saying how many more there
// were.
ModelFileRead readModelFile(std::istream& in, OtherKindLines dataLines = OtherKindLines::ReadElsewhere);

// The questions about the file's spread (see fileSpreadQuestions); none about an unusable count.
SpreadQuestions spreadQuestions(const ModelDocument& current, const ModelFile& file, double distanceUnit);

// The model after the questions: the file's layers under the spread chosen by the answers, geophones created
// fresh for the count and placed. Branches and times are left for calculateTimes.
ModelDocument modelFromFile(const ModelDocument& current, const ModelFile& file, bool takeCount,
                            bool takeOffset, bool takeSpacing);

} // namespace quorvel

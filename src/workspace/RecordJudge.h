// The rules of a whole record, as the record commands apply them before anything is stored: the
// same rules, texts and order the person and measurement dialogs apply field by field, run on the
// record itself. A new way in (an import, a command) gets them by calling the command.
#pragma once

#include <QString>
#include <vector>

#include "base/Errors.h"
#include "norms/Norms.h"
#include "records/Records.h"
#include "workspace/MeasurementRules.h"
#include "workspace/PersonRules.h"

namespace tavlin {

// A record a rule refuses; the message is the rule's own.
class RecordRefused : public TavlinError {
public:
    using TavlinError::TavlinError;
};

// A record a rule asks about, given without the user's yes; the message is the question.
class ConfirmationNeeded : public TavlinError {
public:
    using TavlinError::TavlinError;
};

struct RecordVerdict {
    std::vector<Verdict> refusals;   // errors and warnings: the record is not stored
    std::vector<Verdict> questions;  // stored only once the user said yes to each

    // Throws RecordRefused with every refusal, or, when there is none and the questions were not
    // `confirmed`, ConfirmationNeeded with every question (one a line).
    void Enforce(bool confirmed) const;
};

// How a measurement command treats the questions of the rules.
struct Questions {
    bool confirmed = false;  // the caller asked the user, who said yes to each
    bool correctAge = true;  // a preterm child's values are judged at its corrected age
};

// The measurement `record` of `child`, whose stored measurements are `measurements`: its date
// (given, not before 1.1.1900, not within a day of another measurement, not before birth, not
// after `today`) and its values (above 0; far outside the reference they are asked about).
// `corrected` is the stored record a correction replaces (null for a new one): what it keeps
// unchanged was judged when it was stored and is not judged again, as in the dialog.
RecordVerdict JudgeMeasurement(const MeasurementRecord& record, const PersonRecord& child,
                               const std::vector<MeasurementEntry>& measurements, const NormTables& norms,
                               const MeasurementRecord* corrected, bool correctAge, double today);

// The first refusal of a child's record, naming its field: the birth date (given, from 1.1.1900,
// not after `today`) and the life event dates, the gestational age, the surname, the parents'
// years of birth and the weights (above 0 when given). Field None when the record is accepted.
PersonVerdict JudgePerson(const PersonRecord& record, double today = TodayDayNumber());

}  // namespace tavlin

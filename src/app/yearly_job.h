#pragma once
// The data step of the yearly job: on the first start in a new calendar year every member
// becomes a year older and every member with a birth date gets this year's date of the
// birthday (sell_user.changshengri). The business date moves into the new year in the same
// unit of work, so the job is committed whole or not at all: a run cut off anywhere leaves the
// old year standing, the next login runs the job again, and no age is ever raised twice.
// The job holds the file's write lock from its first read, and a business date already in
// this year (another counter ran the job meanwhile) ends it with nothing changed.
#include <QDate>
#include <functional>

// Points at which the job reports its progress.
enum class yearly_step {
    ages,       // every age has been raised (not committed yet)
    member,     // one more member's birthday has been moved into this year
    committed,  // ages, birthdays and the business date are committed together
};

enum class yearly_outcome {
    done,         // committed
    failed,       // a statement failed: its database error and the failed step were shown, and
                  // everything was rolled back
    interrupted,  // `progress` asked to stop: nothing was committed, and the job's work is
                  // taken back as a run cut off there loses it
};

// Runs the job for the year of `today` on sqlca. `progress` is told of each step; returning
// false stops the job right there, as a run that is cut off would stop.
yearly_outcome yearly_job_data(const QDate &today,
                               const std::function<bool(yearly_step)> &progress = {});

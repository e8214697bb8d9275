#pragma once
// The wait pointer of a long run the operator started: shown while the object lives, the arrow
// back however the run ends (its end, a refusal's return, a runtime error the script does not
// catch).
//
//   {
//       const rt::Hourglass hourglass;
//       tongji_compute(...);
//   }
namespace rt {

class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace rt

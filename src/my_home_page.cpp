#include "my_home_page.h"

#include "size_config.h"
#include "ui/node.h"

namespace {

constexpr const char* kDeskPicture = "assets/desk.png";
constexpr const char* kTruckPicture = "assets/truckL.png";
constexpr const char* kMassPicture = "assets/massa.png";

constexpr ui::Transition kTruckTransition{ui::Seconds{8}, ui::linear};
constexpr ui::Transition kMassTransition{ui::Seconds{9}, ui::fastOutSlowIn};

// In words, for those who cannot see the scene: what it shows, what each picture is called,
// and what a tap has just done.
constexpr const char* kDescription = "A truck on a desk pulls a mass over a pulley";
constexpr const char* kTruckName = "Truck";
constexpr const char* kMassName = "Mass";
constexpr const char* kMovedStatus = "The truck drives right and the mass rises.";
constexpr const char* kRestingStatus = "The truck drives back and the mass comes down.";

class MyHomePageState final : public ui::Component {
 public:
  ui::Page build(ui::Context& context) override {
    SizeConfig::init(context);
    const double w = SizeConfig::screenWidth();
    const double h = SizeConfig::screenHeight();
    const double fullHeight = SizeConfig::screenFullHeight();

    // Vertical fractions are of h but measured from the very top of the page, so a top
    // inset shrinks the scene rather than shifting it.
    ui::Node desk = ui::marginBox({0.1 * w, 0.05 * h, 0.1 * w, 0.05 * h}, {0.7 * w, 0.7 * h},
                                  ui::picture(kDeskPicture));
    ui::Node truck =
        ui::placed({toggled ? 0.5 * w : 0.3 * w, 0.165 * h}, {0.25 * w, 0.11 * h}, kTruckTransition,
                   ui::tapTarget(
                       kTruckName, toggled, [this] { toggle(); }, ui::picture(kTruckPicture)));
    ui::Node mass =
        ui::placed({0.072 * w, toggled ? 0.32 * h : 0.55 * h}, {0.1 * w, 0.08 * h}, kMassTransition,
                   ui::tapTarget(
                       kMassName, toggled, [this] { toggle(); }, ui::picture(kMassPicture)));

    return {{w, fullHeight},
            ui::layers({std::move(desk), std::move(truck), std::move(mass)}),
            kDescription,
            toggled ? kMovedStatus : kRestingStatus};
  }

 private:
  void toggle() {
    update([this] { toggled = !toggled; });
  }

  bool toggled = false;
};

}  // namespace

std::unique_ptr<ui::Component> MyHomePage::makeState() const {
  return std::make_unique<MyHomePageState>();
}

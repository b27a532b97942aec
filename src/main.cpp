#include "host/binding.h"
#include "my_app.h"

int main() {
  // The binding to the platform comes up first; then the constant root is built, and its
  // shell runs until its window closes.
  host::Binding binding;
  return binding.run(MyApp{}.build());
}

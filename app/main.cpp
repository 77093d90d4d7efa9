// Program entry. For now it reports which parts of the system are present;
// it grows into the application shell as the subsystems land.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
  namespace fs = std::filesystem;
  (void)argc;
  const char* env = std::getenv("BUNDLE_DIR");
  fs::path bundle = env ? fs::path(env) : fs::path(argv[0]).parent_path() / "bundle";
  std::printf("Tarvel2D: bundle at %s (%s)\n", bundle.string().c_str(),
              fs::is_directory(bundle) ? "present" : "missing");
  std::printf("Tarvel2D: data folder %s\n",
              fs::is_directory(bundle / "data") ? "present" : "missing");
  std::printf("Tarvel2D: nothing more runs yet; see README.md for what the system does so far.\n");
  return 0;
}

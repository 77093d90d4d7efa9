// Loading a 50,000-triangle model in the binary (.c3b) and text (.c3t) forms through the engine's
// model loader, against tinyobjloader reading the same mesh as OBJ, alternately in the same run. The
// ratio counters are the figures to watch; the engine's own OBJ import is timed the same way.
#include "engine/device/FileUtilsApple.h"
#include "engine/models3d/Bundle3D.h"
#include "tests/engine/models3d/C3bWriter.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{

// A 125 x 200 grid of quads: 50,000 triangles over 25,326 vertices of position, normal and texture
// coordinate, so that one mesh with 16-bit indices holds it.
constexpr int kColumns = 125;
constexpr int kRows = 200;

// The one source for all three file forms, so that every loader gets the same mesh. Each vertex
// takes eight floats in a row and each triangle three indices: 202,608 floats and 150,000 indices
// for this grid.
struct GridMesh
{
  std::vector<float> vertices; // x y z nx ny nz u v
  std::vector<std::uint16_t> indices;
};

GridMesh makeGrid()
{
  GridMesh grid;
  // Both loops include their upper limit, because 200 rows of quads need 201 rows of vertices, and
  // 125 columns need 126.
  for (int r = 0; r <= kRows; ++r)
  {
    for (int c = 0; c <= kColumns; ++c)
    {
      const float x = static_cast<float>(c) * 0.1f;
      const float y = static_cast<float>(r) * 0.1f;
      // The height runs from 0 to 0.1 in steps of 0.01: column 1, row 1 gives 10 % 11 = 10, so
      // 0.1. The normal is the same for every vertex and does not follow the bumps.
      grid.vertices.insert(grid.vertices.end(),
                           {x, y, 0.01f * static_cast<float>((c * 7 + r * 3) % 11), 0, 0, 1,
                            static_cast<float>(c) / kColumns, static_cast<float>(r) / kRows});
    }
  }
  for (int r = 0; r < kRows; ++r)
  {
    for (int c = 0; c < kColumns; ++c)
    {
      // Vertices lie row by row, 126 to a row. The largest index is 200 * 126 + 125 = 25,325,
      // which fits in 16 bits; a larger grid must stay below 65,536 vertices.
      const auto at = [](int row, int column)
      { return static_cast<std::uint16_t>(row * (kColumns + 1) + column); };
      // Two triangles that share the diagonal and turn the same way. The first quad gives 0, 1,
      // 127 and 0, 127, 126.
      grid.indices.insert(grid.indices.end(), {at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r, c),
                                               at(r + 1, c + 1), at(r + 1, c)});
    }
  }
  return grid;
}

// The binary form has no field names: the order and width of these writes are the format, and each
// list is preceded by its count. A write added, dropped or moved shifts everything after it in its
// section.
std::string binaryModel(const GridMesh& grid)
{
  modeltest::C3bBytes mesh;
  mesh.u32(1).u32(3);
  mesh.u32(3).text("GL_FLOAT").text("VERTEX_ATTRIB_POSITION");
  mesh.u32(3).text("GL_FLOAT").text("VERTEX_ATTRIB_NORMAL");
  mesh.u32(2).text("GL_FLOAT").text("VERTEX_ATTRIB_TEX_COORD");
  // Counts floats, not vertices: 25,326 * 8 = 202,608.
  mesh.u32(static_cast<std::uint32_t>(grid.vertices.size()));
  for (float value : grid.vertices)
  {
    mesh.f32(value);
  }
  mesh.u32(1).text("grid").u32(static_cast<std::uint32_t>(grid.indices.size()));
  for (std::uint16_t index : grid.indices)
  {
    mesh.u16(index);
  }
  // The lowest and highest corner of the grid: 125 * 0.1 = 12.5, 200 * 0.1 = 20 and a top height
  // of 0.1. It is written by hand here and in the text form, so both must change with the grid's
  // size.
  mesh.floats({0, 0, 0, 12.5f, 20, 0.1f});
  modeltest::C3bBytes material;
  material.u32(1).text("grid_mat");
  for (int i = 0; i < 14; ++i)
  {
    material.f32(1);
  }
  material.u32(1)
      .text("t")
      .text("grid.png")
      .floats({0, 0, 1, 1})
      .text("DIFFUSE")
      .text("REPEAT")
      .text("REPEAT");
  modeltest::C3bBytes nodes;
  // The node refers to the mesh part "grid" and the material "grid_mat" by name, so these must
  // match the names written above.
  nodes.u32(1)
      .text("grid")
      .u8(0)
      .matrix(engine::Matrix4F())
      .u32(1)
      .text("grid")
      .text("grid_mat")
      .u32(0)
      .u32(0)
      .u32(0);
  return modeltest::c3bFile(
      0, 6, {{"mesh", 34, mesh.bytes}, {"mat", 16, material.bytes}, {"nodes", 2, nodes.bytes}});
}

// The same mesh, names, box and node as the binary form, written as JSON. The material has no
// counterpart to the fourteen floats there.
std::string textModel(const GridMesh& grid)
{
  std::ostringstream out;
  out << R"({"version": "0.6", "meshes": [{"attributes": [)"
      << R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_POSITION"},)"
      << R"({"size": 3, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_NORMAL"},)"
      << R"({"size": 2, "type": "GL_FLOAT", "attribute": "VERTEX_ATTRIB_TEX_COORD"}], "vertices": [)";
  for (std::size_t i = 0; i < grid.vertices.size(); ++i)
  {
    // The stream's default of six significant digits keeps the numbers short: 3 * 0.1f is written
    // as 0.3. The amount of text to parse depends on this.
    out << (i ? "," : "") << grid.vertices[i];
  }
  out << R"(], "parts": [{"id": "grid", "indices": [)";
  for (std::size_t i = 0; i < grid.indices.size(); ++i)
  {
    out << (i ? "," : "") << grid.indices[i];
  }
  out << R"(], "aabb": [0, 0, 0, 12.5, 20, 0.1]}]}], "materials": [{"id": "grid_mat", "textures": [)"
      << R"({"filename": "grid.png", "type": "DIFFUSE", "wrapModeU": "REPEAT", "wrapModeV": "REPEAT"}]}],)"
      << R"("nodes": [{"id": "grid", "transform": [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],)"
      << R"("parts": [{"meshpartid": "grid", "materialid": "grid_mat"}]}]})";
  return out.str();
}

std::string objModel(const GridMesh& grid)
{
  std::ostringstream out;
  out << "mtllib grid.mtl\no grid\n";
  // Steps over one vertex of eight floats at a time and writes one v, one vn and one vt for it, so
  // the three lists run in step and one number can address all of them.
  for (std::size_t v = 0; v < grid.vertices.size(); v += 8)
  {
    out << "v " << grid.vertices[v] << ' ' << grid.vertices[v + 1] << ' ' << grid.vertices[v + 2] << '\n';
    out << "vn " << grid.vertices[v + 3] << ' ' << grid.vertices[v + 4] << ' ' << grid.vertices[v + 5]
        << '\n';
    out << "vt " << grid.vertices[v + 6] << ' ' << grid.vertices[v + 7] << '\n';
  }
  out << "usemtl grid_mat\n";
  for (std::size_t i = 0; i < grid.indices.size(); i += 3)
  {
    out << 'f';
    for (int k = 0; k < 3; ++k)
    {
      // OBJ counts from 1, so index 0 becomes 1/1/1 and the first triangle 0, 1, 127 becomes 1/1/1
      // 2/2/2 128/128/128.
      const int n = grid.indices[i + k] + 1;
      out << ' ' << n << '/' << n << '/' << n;
    }
    out << '\n';
  }
  return out.str();
}

struct ModelFiles
{
  ModelFiles()
  {
    // The process id keeps two benchmark processes running at once from writing, or deleting, each
    // other's files.
    folder = std::filesystem::temp_directory_path() / ("bench_models3d_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const GridMesh grid = makeGrid();
    write("grid.c3b", binaryModel(grid));
    write("grid.c3t", textModel(grid));
    write("grid.obj", objModel(grid));
    write("grid.mtl", "newmtl grid_mat\nKd 1 1 1\nmap_Kd grid.png\n");
    // Done here so that the engine's file access is installed before any benchmark can get a path
    // to load.
    engine::FileUtilsApple::installShared();
  }
  ~ModelFiles() { std::filesystem::remove_all(folder); }
  void write(const std::string& name, const std::string& content)
  {
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // file is complete on return. The string carries its length, so zero bytes in the binary model
    // are written too.
    std::ofstream(folder / name, std::ios::binary) << content;
  }
  std::string path(const std::string& name) const { return (folder / name).string(); }

  std::filesystem::path folder;
};

const ModelFiles& modelFiles()
{
  // Made on the first call and shared by the three benchmarks; the folder is removed when the
  // process exits normally.
  static ModelFiles files;
  return files;
}

bool loadWithEngine(const std::string& path)
{
  engine::Bundle3D* loader = engine::Bundle3D::make();
  engine::MeshSourceDatas meshes;
  engine::MaterialSourceDatas materials;
  engine::NodeDatas nodes;
  // The reads stop at the first failure, and the mesh count is checked before the first mesh is
  // touched. The 150,000 indices, three for each of 50,000 triangles, show that the whole mesh
  // arrived. There is no early return, so the loader is destroyed on failure as well.
  const bool ok = loader->openFile(path) && loader->readMeshes(meshes) && loader->readMaterials(materials) &&
                  loader->readNodes(nodes) && meshes.meshes.size() == 1 &&
                  meshes.meshes[0]->partIndices[0].size() == 150000;
  engine::Bundle3D::destroy(loader);
  return ok;
}

bool loadWithTinyObj(const std::string& path, const std::string& folder)
{
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warning;
  std::string error;
  // Holds tinyobjloader to the same result as the engine: one shape with all 150,000 indices. The
  // folder is where it looks for the grid.mtl that the OBJ names.
  return tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, path.c_str(), folder.c_str()) &&
         shapes.size() == 1 && shapes[0].mesh.indices.size() == 150000;
}

bool importWithEngine(const std::string& path)
{
  engine::MeshSourceDatas meshes;
  engine::MaterialSourceDatas materials;
  engine::NodeDatas nodes;
  return engine::Bundle3D::importObj(meshes, materials, nodes, path, nullptr) && meshes.meshes.size() == 1;
}

// Times the engine's load and tinyobjloader's alternately, so that the ratio compares like with like.
template <typename EngineLoad> void compareWithTinyObj(benchmark::State& state, EngineLoad engineLoad)
{
  // The first call writes the files, so it has to stay ahead of the timed loop.
  const ModelFiles& files = modelFiles();
  const std::string obj = files.path("grid.obj");
  const std::string folder = files.folder.string() + "/";
  double engineSeconds = 0;
  double baselineSeconds = 0;
  for (auto _ : state)
  {
    const auto start = std::chrono::steady_clock::now();
    if (!engineLoad())
    {
      // After an error the benchmark has to leave the loop, and returning also skips the counters,
      // which would be worked out from incomplete times.
      state.SkipWithError("the engine's load failed");
      return;
    }
    const auto middle = std::chrono::steady_clock::now();
    if (!loadWithTinyObj(obj, folder))
    {
      state.SkipWithError("tinyobjloader's load failed");
      return;
    }
    const auto end = std::chrono::steady_clock::now();
    engineSeconds += std::chrono::duration<double>(middle - start).count();
    baselineSeconds += std::chrono::duration<double>(end - middle).count();
  }
  state.counters["engine_ms"] = 1000.0 * engineSeconds / static_cast<double>(state.iterations());
  state.counters["tinyobj_ms"] = 1000.0 * baselineSeconds / static_cast<double>(state.iterations());
  // Below 1 the engine is the faster of the two. Both sums cover the same iterations, so nothing
  // has to be divided out.
  state.counters["ratio"] = engineSeconds / baselineSeconds;
}

void BM_BinaryModel(benchmark::State& state)
{
  const std::string path = modelFiles().path("grid.c3b");
  compareWithTinyObj(state, [&path] { return loadWithEngine(path); });
}

void BM_TextModel(benchmark::State& state)
{
  const std::string path = modelFiles().path("grid.c3t");
  compareWithTinyObj(state, [&path] { return loadWithEngine(path); });
}

// Here both loaders parse the very same OBJ file; the other two benchmarks set a different file
// form against it.
void BM_ObjImport(benchmark::State& state)
{
  const std::string path = modelFiles().path("grid.obj");
  compareWithTinyObj(state, [&path] { return importWithEngine(path); });
}

// The time printed for an iteration is the engine's load and tinyobjloader's together, so the
// engine's own figure is engine_ms.
BENCHMARK(BM_BinaryModel)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TextModel)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ObjImport)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

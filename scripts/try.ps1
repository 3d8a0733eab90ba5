# try.ps1 - try Glintra Light on Windows: build it with CMake, start the
# stand-in simulator, then the viewer over it. Leave the viewer with Escape.
#
#   powershell -ExecutionPolicy Bypass -File scripts\try.ps1
#
# Needs CMake and a C++ compiler (Visual Studio or MinGW-w64) on PATH. The
# viewer's working folder is build\try; its Glintra.ini keeps your settings.
$ErrorActionPreference = 'Stop'
$root = Split-Path -Parent $PSScriptRoot
$build = Join-Path $root 'build\try-windows'

cmake -S $root -B $build -DGLINTRA_BUILD_TESTS=OFF -DGLINTRA_BUILD_BENCH=OFF
if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }
cmake --build $build --config Release --parallel
if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }

function Find-Program($name) {
    $found = Get-ChildItem -Path $build -Recurse -Filter $name | Select-Object -First 1
    if (-not $found) { throw "$name was not built" }
    return $found.FullName
}
$standin = Find-Program 'standin-sim.exe'
$viewer = Find-Program 'glintra.exe'

$work = Join-Path $root 'build\try'
New-Item -ItemType Directory -Force -Path $work | Out-Null
$sim = Start-Process -FilePath $standin -PassThru
Start-Sleep -Seconds 1
try {
    # The viewer is a windowed program: wait for it to end.
    Start-Process -FilePath $viewer -WorkingDirectory $work -Wait
} finally {
    if (-not $sim.HasExited) { $sim.CloseMainWindow() | Out-Null }
}

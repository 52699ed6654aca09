#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Only what is missing is installed; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins
  qt6-base-private-dev  # the window system's own queue (QWindowSystemInterface): the tests send input through it, and Sign In's wait sees there a close of the main window that Qt would drop
  libqt6multimediawidgets6 libgl-dev libglx-dev libvulkan-dev
  portaudio19-dev libasound2-dev alsa-utils
  libsoundtouch-dev libsoxr-dev libespeak-ng-dev espeak-ng sox
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-tools
  libsqlite3-dev sqlite3 libcurl4-openssl-dev libpq-dev libsodium-dev
  libcups2-dev  # automatic printing hands its page to the print service itself, with bounded waits
  cups-daemon cups-client cups-core-drivers  # the tests' own print service: cupsd, lpadmin/cupsreject, its pass-through filter
  postgresql  # the central server: its client, and initdb/pg_ctl for the tests' temporary clusters
  openssl  # certificates for the TLS of the tests' temporary clusters
  libssl-dev  # the TLS of the tests' stand-in server; the program reads the root certificate file with it
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-liberation2 fonts-comic-neue
  python3 python3-numpy python3-scipy
  poppler-utils  # pdftotext and pdfinfo read printed pages back in the tests
  clang  # the filter cascades checked under its undefined-behaviour sanitizer
  locales-all  # a comma-decimal locale (de_DE) for the locale-independence test of numbers
  xvfb x11-apps xdotool  # running the program on a virtual screen, clicking it and taking a picture of it
  xdg-utils  # xdg-open, the desktop's launcher: web pages go to the browser, a module file to the text editor
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "Install them as root (apt-get install ...) or install sudo, then run this again." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

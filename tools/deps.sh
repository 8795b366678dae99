#!/bin/sh
# Installs the Debian packages KELVO needs to build and test, when missing.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config python3 libgc-dev zlib1g-dev libstb-dev libedit-dev \
libgtest-dev libffi-dev libcurl4-openssl-dev libasound2-dev libfltk1.3-dev libxft-dev libfreetype-dev fonts-urw-base35 xvfb xauth xdotool lua5.4 pngcheck imagemagick \
python3-cairo python3-pil gzip openssl libssl-dev sox man-db \
python3-pyftpdlib python3-aiosmtpd dovecot-core dovecot-pop3d dovecot-imapd"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  # Wait for another install holding the package lock instead of failing.
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq $missing >/dev/null
fi

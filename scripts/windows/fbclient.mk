# Builds the Firebird 3 client for 64-bit Windows, fbclient.dll, from Debian's
# firebird3.0 and libtommath sources with Debian's mingw-w64. Firebird's own MSVC
# project files are the authority on what goes into the DLL; this file compiles
# their lists (builds/win32/msvc12/{common,remote,yvalve}.vcxproj, and gpre_common
# and gpre_boot for the one host tool) and links with builds/win32/defs/firebird.def.
# scripts/windows/build-fbclient.sh prepares the sources and runs it:
#   make -f fbclient.mk FB=<firebird source> TOMMATH=<libtommath source> OUT=<build folder>
# It runs gpre_boot.exe under wine, with WINELOADER and WINEPREFIX from the caller.

FB      ?= $(error FB: the firebird3.0 source folder)
TOMMATH ?= $(error TOMMATH: the libtommath source folder)
OUT     ?= $(error OUT: the build folder)
WINELOADER ?= /usr/lib/wine/wine64

CROSS_CXX := x86_64-w64-mingw32-g++-posix
CROSS_CC  := x86_64-w64-mingw32-gcc-posix
CROSS_AR  := x86_64-w64-mingw32-ar
NATIVE_CC := gcc
NATIVE_CXX := g++

# The flags of the build. gnu++03 and the kept null-pointer checks as in Firebird's own
# GCC builds (builds/posix/prefix.linux_*); -w: the warnings are upstream's to fix.
BASE_FLAGS := -O2 -mthreads -fno-delete-null-pointer-checks -DWIN32 -DMINGW \
              -D_WIN32_WINNT=0x0600 -DNDEBUG -D_CRT_SECURE_NO_WARNINGS -w
# The include path of firebird2.props; extern/icu and extern/zlib are not in the .ds4
# source: ICU's header-only unicode/utf8.h comes from Debian's libicu-dev (no ICU
# library is linked) and zlib.h from libz-mingw-w64-dev (mingw's own include folder).
# $(OUT)/include holds the generated autoconfig.h, parse.h and the one-line aliases for
# Windows headers that Firebird spells the MSVC way.
INCLUDES := -I$(OUT)/include -I$(FB)/src/include -I$(OUT)/include/gen -I$(FB)/src/include/gen -I$(TOMMATH) \
            -I$(OUT)/icu
CXXFLAGS := $(BASE_FLAGS) -std=gnu++03 $(INCLUDES)
CFLAGS   := $(BASE_FLAGS) -I$(TOMMATH)
SERVER_FLAGS := -DSUPERSERVER
# gpre_common.vcxproj's definitions: gpre with every host language it knows.
CLIENT_FLAGS := -DSUPERCLIENT -D_CONSOLE -DGPRE_FORTRAN -DGPRE_PASCAL -DGPRE_COBOL -DGPRE_ADA -I$(FB)/src/jrd

# What the DLL and gpre_boot link with (MSVC's AdditionalDependencies and the
# psapi of firebird2.props); -static takes libstdc++, libgcc and winpthread in, so
# the DLL imports only Windows' own DLLs.
WINDOWS_LIBS := -lws2_32 -lmpr -lversion -ladvapi32 -luser32 -lshell32 -lole32 -lpsapi \
                -lsecur32 -lcomctl32

# --- the lists of the MSVC projects ----------------------------------------------
vcxproj_sources = $(patsubst ../../../%,%,$(subst \,/,$(shell sed -n \
  's/.*<ClCompile Include="\([^"]*\)".*/\1/p' $(FB)/builds/win32/msvc12/$(1).vcxproj)))

COMMON_SOURCES  := $(call vcxproj_sources,common)
REMOTE_SOURCES  := $(call vcxproj_sources,remote)
YVALVE_SOURCES  := $(call vcxproj_sources,yvalve)
GPRE_SOURCES    := $(call vcxproj_sources,gpre_common)
GPREBOOT_SOURCES := $(call vcxproj_sources,gpre_boot)
TOMMATH_SOURCES := $(notdir $(wildcard $(TOMMATH)/bn_*.c))

objects = $(patsubst %.cpp,$(OUT)/$(1)/%.o,$(2))
COMMON_OBJECTS  := $(call objects,server,$(COMMON_SOURCES))
REMOTE_OBJECTS  := $(call objects,server,$(REMOTE_SOURCES))
# yvalve's array.cpp and blob.cpp are gen/yvalve/*.cpp: gpre_boot makes them.
YVALVE_OBJECTS  := $(call objects,server,$(YVALVE_SOURCES))
GPRE_OBJECTS    := $(call objects,client,$(GPRE_SOURCES))
GPREBOOT_OBJECTS := $(call objects,client,$(GPREBOOT_SOURCES))
TOMMATH_OBJECTS := $(patsubst %.c,$(OUT)/tommath/%.o,$(TOMMATH_SOURCES))

GENERATED := $(FB)/src/include/firebird/IdlFbInterfaces.h $(OUT)/include/gen/parse.h \
             $(OUT)/include/gen/autoconfig.h $(OUT)/include/windows-aliases.stamp $(OUT)/icu/unicode

.PHONY: all
all: $(OUT)/fbclient.dll

# gpre's output is an intermediate file of a chain of rules; make would delete it.
.SECONDARY:

# --- generated files ---------------------------------------------------------------
# The interfaces' header, from the IDL, by cloop built natively (builds/posix/Makefile.in,
# updateCloopInterfaces).
$(OUT)/cloop/release/bin/cloop:
	$(MAKE) -C $(FB)/extern/cloop TARGET=release WITH_FPC=0 CC=$(NATIVE_CC) CXX=$(NATIVE_CXX) \
	  BUILD_DIR=$(OUT)/cloop-build OUT_DIR=$(OUT)/cloop mkdirs $(OUT)/cloop/release/bin/cloop

$(FB)/src/include/firebird/IdlFbInterfaces.h: $(FB)/src/include/firebird/FirebirdInterface.idl \
                                              $(OUT)/cloop/release/bin/cloop
	$(OUT)/cloop/release/bin/cloop $< c++ $@ IDL_FB_INTERFACES_H Firebird I

# The parser's token numbers, which common/keywords.cpp needs, by btyacc built natively
# (builds/posix/make.shared.targets).
$(OUT)/btyacc/btyacc:
	mkdir -p $(OUT)/btyacc
	cp $(FB)/extern/btyacc/*.c $(FB)/extern/btyacc/*.h $(FB)/extern/btyacc/Makefile $(OUT)/btyacc/
	$(MAKE) -C $(OUT)/btyacc CC=$(NATIVE_CC) btyacc

$(OUT)/include/gen/parse.h: $(FB)/src/dsql/parse.y $(FB)/src/dsql/btyacc_fb.ske $(OUT)/btyacc/btyacc
	mkdir -p $(OUT)/parse $(dir $@)
	sed -n '/%type .*/p' <$< >$(OUT)/parse/types.y
	sed 's/%type .*//' <$< >$(OUT)/parse/y.y
	cd $(OUT)/parse && $(OUT)/btyacc/btyacc -l -d -S $(FB)/src/dsql/btyacc_fb.ske y.y
	cp $(OUT)/parse/y_tab.h $@

# The MSVC configuration header serves as autoconfig.h. It knows x86_64 by _M_AMD64,
# which mingw defines only once a Windows header is in; __x86_64__ it always defines.
$(OUT)/include/gen/autoconfig.h: $(FB)/src/include/gen/autoconfig_msvc.h
	mkdir -p $(dir $@)
	sed 's/^#elif defined(_M_AMD64)$$/#elif defined(_M_AMD64) || defined(__x86_64__)/' $< >$@.tmp
	grep -q '__x86_64__' $@.tmp
	mv $@.tmp $@

# Firebird includes Windows' headers in MSVC's spelling; mingw's are lower case.
WINDOWS_ALIASES := Windows.h:windows.h WinSock2.h:winsock2.h Winsock2.h:winsock2.h \
                   Ws2tcpip.h:ws2tcpip.h Wspiapi.h:wspiapi.h Security.h:security.h
$(OUT)/include/windows-aliases.stamp:
	mkdir -p $(OUT)/include
	$(foreach alias,$(WINDOWS_ALIASES),\
	  echo '#include <$(word 2,$(subst :, ,$(alias)))>' >$(OUT)/include/$(word 1,$(subst :, ,$(alias)));)
	touch $@

$(OUT)/icu/unicode:
	mkdir -p $(OUT)/icu
	ln -sfn /usr/include/unicode $@

# --- gpre_boot.exe, run under wine to turn yvalve's .epp files into C++ --------------
$(OUT)/client/%.o: $(FB)/%.cpp | $(GENERATED)
	@mkdir -p $(dir $@)
	$(CROSS_CXX) $(CXXFLAGS) $(CLIENT_FLAGS) -c $< -o $@

# The projects other than the DLL and the program are static libraries, as in MSVC:
# only what is used is linked.
$(OUT)/libgpre.a: $(GPRE_OBJECTS)
	rm -f $@ && $(CROSS_AR) rcs $@ $^

$(OUT)/gpre_boot.exe: $(GPREBOOT_OBJECTS) $(OUT)/libgpre.a $(OUT)/libcommon.a $(OUT)/libtommath.a
	$(CROSS_CXX) -static -mthreads -o $@ $(GPREBOOT_OBJECTS) \
	  -Wl,--start-group $(OUT)/libgpre.a $(OUT)/libcommon.a $(OUT)/libtommath.a -Wl,--end-group $(WINDOWS_LIBS)

$(OUT)/server/gen/yvalve/%.cpp: $(FB)/src/yvalve/%.epp $(OUT)/gpre_boot.exe
	mkdir -p $(OUT)/epp
	cp $< $(OUT)/epp/$*.epp
	cd $(OUT)/epp && $(WINELOADER) ../gpre_boot.exe -n -m $*.epp $*.cpp
	mkdir -p $(dir $@)
	mv $(OUT)/epp/$*.cpp $@

# --- fbclient.dll ----------------------------------------------------------------
# CRC32C.cpp alone uses SSE 4.2 instructions (it checks the processor at run time).
$(OUT)/server/src/common/CRC32C.o: CXXFLAGS += -msse4.2

$(OUT)/server/%.o: $(FB)/%.cpp | $(GENERATED)
	@mkdir -p $(dir $@)
	$(CROSS_CXX) $(CXXFLAGS) $(SERVER_FLAGS) -c $< -o $@

$(OUT)/server/gen/%.o: $(OUT)/server/gen/%.cpp | $(GENERATED)
	$(CROSS_CXX) $(CXXFLAGS) $(SERVER_FLAGS) -I$(FB)/src/yvalve -c $< -o $@

$(OUT)/tommath/%.o: $(TOMMATH)/%.c
	@mkdir -p $(dir $@)
	$(CROSS_CC) $(CFLAGS) -c $< -o $@

$(OUT)/libcommon.a: $(COMMON_OBJECTS)
	rm -f $@ && $(CROSS_AR) rcs $@ $^
$(OUT)/libremote.a: $(REMOTE_OBJECTS)
	rm -f $@ && $(CROSS_AR) rcs $@ $^
$(OUT)/libtommath.a: $(TOMMATH_OBJECTS)
	rm -f $@ && $(CROSS_AR) rcs $@ $^

$(OUT)/fbclient.dll: $(YVALVE_OBJECTS) $(OUT)/libremote.a $(OUT)/libcommon.a $(OUT)/libtommath.a
	$(CROSS_CXX) -shared -static -mthreads -o $@ $(YVALVE_OBJECTS) \
	  -Wl,--start-group $(OUT)/libremote.a $(OUT)/libcommon.a $(OUT)/libtommath.a -Wl,--end-group \
	  $(WINDOWS_LIBS) $(FB)/builds/win32/defs/firebird.def

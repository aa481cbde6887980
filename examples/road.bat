@echo off
rem The example road at a Windows prompt, as examples/road.sh is on POSIX:
rem hex records to an image, the image to two byte lanes and back, to
rem Intel HEX and back, each step compared with the files shipped beside
rem this one; then the clean-up.  It runs in ROAD beside the tools, or in
rem the directory that KIT_WORK names; KIT_BIN names the tools' directory
rem when they are not one above this file.
setlocal
set "here=%~dp0"
if not defined KIT_BIN set "KIT_BIN=%here%.."
if not defined KIT_WORK set "KIT_WORK=%here%..\ROAD"
rem Each step is checked with "if errorlevel", which every command
rem interpreter keeps.
if exist "%KIT_WORK%" rmdir /s /q "%KIT_WORK%"
mkdir "%KIT_WORK%"
cd /d "%KIT_WORK%"
if not exist "%KIT_WORK%" exit /b 1
copy /b "%here%DEMO.MOT" . >NUL
copy /b "%here%DEMO.HEX" . >NUL
if not exist DEMO.HEX exit /b 1

call :step recflat DEMO.MOT
if errorlevel 1 exit /b 1
call :same DEMO.BIN DEMO.BIN
if errorlevel 1 exit /b 1
call :step recflat DEMO.HEX FROMHEX.BIN
if errorlevel 1 exit /b 1
call :same FROMHEX.BIN DEMO.BIN
if errorlevel 1 exit /b 1

rem The image into the even and odd lanes of two 8-bit chips, and back.
call :step lanefork DEMO.BIN
if errorlevel 1 exit /b 1
call :same DEMO.EVN DEMO.EVN
if errorlevel 1 exit /b 1
call :same DEMO.ODD DEMO.ODD
if errorlevel 1 exit /b 1
call :step laneknit DEMO.EVN DEMO.ODD JOINED.BIN
if errorlevel 1 exit /b 1
call :same JOINED.BIN DEMO.BIN
if errorlevel 1 exit /b 1

rem The joined image to Intel HEX, and that read back into the same bytes.
call :step imgcast JOINED.BIN IMAGE.HEX
if errorlevel 1 exit /b 1
call :step recflat IMAGE.HEX AGAIN.BIN
if errorlevel 1 exit /b 1
call :same AGAIN.BIN DEMO.BIN
if errorlevel 1 exit /b 1

rem Clean up everything the road made; hushrm says nothing.
call :step hushrm *.BIN *.EVN *.ODD IMAGE.HEX
if errorlevel 1 exit /b 1
echo ^> dir /b
dir /b
for %%f in (DEMO.BIN FROMHEX.BIN DEMO.EVN DEMO.ODD JOINED.BIN IMAGE.HEX AGAIN.BIN) do (
    if exist %%f (
        echo the clean-up left %%f
        exit /b 1
    )
)
if not exist DEMO.MOT exit /b 1
if not exist DEMO.HEX exit /b 1
echo The road is done: every image and lane matched the ones in examples.
exit /b 0

rem One tool, its texts shown as it writes them; a status other than 0
rem ends the road.
:step
echo ^> %*
"%KIT_BIN%\%1.exe" %2 %3 %4 %5 %6 %7 %8 %9
if errorlevel 1 (
    echo exit status 1
    exit /b 1
)
exit /b 0

:same
fc /b "%1" "%here%%2" >NUL
if errorlevel 1 (
    echo %1 is not examples\%2
    exit /b 1
)
exit /b 0

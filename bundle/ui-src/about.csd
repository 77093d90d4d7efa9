<GameFile>
  <PropertyGroup Name="about" Type="Node" Version="1" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="about" ctype="NodeObjectData" UserData="{&quot;cancelAction&quot;:&quot;closeCurrentWindow();&quot;}">
        <Size X="1024" Y="768" />
        <Children>
          <AbstractNodeData Name="modalShade" ctype="PanelObjectData" TouchEnable="True" ComboBoxIndex="1" BackColorAlpha="140"><Size X="1024" Y="768" /><SingleColor A="255" R="0" G="0" B="0" /></AbstractNodeData>
          <AbstractNodeData Name="windowPanel" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="700" Y="520" /><Position X="512.0" Y="384.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/panel.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="windowTitle" ctype="TextObjectData" LabelText="About" FontSize="28" ><Position X="512.0" Y="608.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
          <AbstractNodeData Name="scrollInset" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="640" Y="350" /><Position X="512.0" Y="394.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/inset.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="mainScrollView" ctype="ScrollViewObjectData" TouchEnable="True" ScrollDirectionType="Vertical" ClipAble="True" IsBounceEnabled="False"><Size X="640" Y="350" /><Position X="192.0" Y="219.0" /><InnerNodeSize Width="640" Height="900" /><Children><AbstractNodeData Name="mainText" ctype="TextObjectData" LabelText="Tarvel 0.1.0

A turn-based wargame on a map of hexagons, with the 2D and 3D game engine it stands on. Pick a scenario or a campaign battle, deploy your army and give your orders turn by turn while the computer or a player online commands the other sides. Everything that makes one game differ from another comes from a mod: data files, trigger scripts and behaviour trees. The bundled mod is a small sample of ours, with art, sounds and music of our own making.

Tarvel is written in C++ and runs on Debian. It uses these free libraries and data, each under its own licence:

SDL 2 (windows, input, game controllers) - zlib licence
libepoxy (OpenGL entry points) - MIT licence
Mesa (OpenGL and EGL) - MIT licence
FreeType (font rendering) - FreeType licence
Fontconfig (finding system fonts) - MIT-style licence
libpng (PNG images) - libpng licence
libjpeg-turbo (JPEG images) - IJG and BSD licences
zlib and minizip (compression, archives) - zlib licence
TinyXML-2 (XML) - zlib licence
libcurl (HTTP) - curl licence (MIT-style)
OpenSSL (TLS, hashes) - Apache licence 2.0
RapidJSON (JSON) - MIT licence
{fmt} (text formatting) - MIT licence
FlatBuffers (window layouts, order records) - Apache licence 2.0
tinyobjloader (3D models) - MIT licence
xxHash (hashing) - BSD 2-clause licence
OpenAL Soft (sound output) - LGPL 2 or later
libsndfile (sound decoding) - LGPL 2.1 or later
libsecret (password keyring) - LGPL 2.1 or later
Expat (score records) - MIT licence
DejaVu fonts - Bitstream Vera licence, public domain changes

The full licence texts come with each Debian package, in /usr/share/doc/&lt;package&gt;/copyright, and the font's with the game, in fonts/DejaVuSans-LICENSE.txt." FontSize="18" IsCustomSize="True" AreaWidth="608" AreaHeight="868" ><Size X="608" Y="868" /><Position X="16" Y="884" /><AnchorPoint ScaleX="0" ScaleY="1" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData></Children></AbstractNodeData>
          <AbstractNodeData Name="closeButton" ctype="ButtonObjectData" TouchEnable="True" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16" UserData="closeCurrentWindow();"><Size X="200" Y="48" /><Position X="512.0" Y="174.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><NormalFileData Type="MarkedSubImage" Path="windows/button.png" Plist="art/sd/windows/windows.plist" /><PressedFileData Type="MarkedSubImage" Path="windows/button-pressed.png" Plist="art/sd/windows/windows.plist" /><DisabledFileData Type="MarkedSubImage" Path="windows/button-disabled.png" Plist="art/sd/windows/windows.plist" /><Children><AbstractNodeData Name="closeButtonLabel" ctype="TextObjectData" LabelText="Close" FontSize="20" ><Position X="100.0" Y="24.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData></Children></AbstractNodeData>
          <AbstractNodeData Name="toolTipBackground" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="420" Y="36" /><Position X="512.0" Y="94.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/inset.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="toolTipText" ctype="TextObjectData" LabelText="" FontSize="16" ><Position X="512.0" Y="94.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>

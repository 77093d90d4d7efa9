<GameFile>
  <PropertyGroup Name="how-to-overlay" Type="Node" Version="1" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="how-to-overlay" ctype="NodeObjectData" UserData="{&quot;cancelAction&quot;:&quot;closeCurrentWindow();&quot;}">
        <Size X="1024" Y="768" />
        <Children>
          <AbstractNodeData Name="modalShade" ctype="PanelObjectData" TouchEnable="True" ComboBoxIndex="1" BackColorAlpha="140"><Size X="1024" Y="768" /><SingleColor A="255" R="0" G="0" B="0" /></AbstractNodeData>
          <AbstractNodeData Name="windowPanel" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="700" Y="520" /><Position X="512.0" Y="384.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/panel.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="windowTitle" ctype="TextObjectData" LabelText="How to play" FontSize="28" ><Position X="512.0" Y="608.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
          <AbstractNodeData Name="scrollInset" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="640" Y="350" /><Position X="512.0" Y="394.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/inset.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="mainScrollView" ctype="ScrollViewObjectData" TouchEnable="True" ScrollDirectionType="Vertical" ClipAble="True" IsBounceEnabled="False"><Size X="640" Y="350" /><Position X="192.0" Y="219.0" /><InnerNodeSize Width="640" Height="1240" /><Children><AbstractNodeData Name="mainText" ctype="TextObjectData" LabelText="Line 1 of the text. The wheel scrolls it.
Line 2 of the text. The wheel scrolls it.
Line 3 of the text. The wheel scrolls it.
Line 4 of the text. The wheel scrolls it.
Line 5 of the text. The wheel scrolls it.
Line 6 of the text. The wheel scrolls it.
Line 7 of the text. The wheel scrolls it.
Line 8 of the text. The wheel scrolls it.
Line 9 of the text. The wheel scrolls it.
Line 10 of the text. The wheel scrolls it.
Line 11 of the text. The wheel scrolls it.
Line 12 of the text. The wheel scrolls it.
Line 13 of the text. The wheel scrolls it.
Line 14 of the text. The wheel scrolls it.
Line 15 of the text. The wheel scrolls it.
Line 16 of the text. The wheel scrolls it.
Line 17 of the text. The wheel scrolls it.
Line 18 of the text. The wheel scrolls it.
Line 19 of the text. The wheel scrolls it.
Line 20 of the text. The wheel scrolls it.
Line 21 of the text. The wheel scrolls it.
Line 22 of the text. The wheel scrolls it.
Line 23 of the text. The wheel scrolls it.
Line 24 of the text. The wheel scrolls it.
Line 25 of the text. The wheel scrolls it.
Line 26 of the text. The wheel scrolls it.
Line 27 of the text. The wheel scrolls it.
Line 28 of the text. The wheel scrolls it.
Line 29 of the text. The wheel scrolls it.
Line 30 of the text. The wheel scrolls it.
Line 31 of the text. The wheel scrolls it.
Line 32 of the text. The wheel scrolls it.
Line 33 of the text. The wheel scrolls it.
Line 34 of the text. The wheel scrolls it.
Line 35 of the text. The wheel scrolls it.
Line 36 of the text. The wheel scrolls it.
Line 37 of the text. The wheel scrolls it.
Line 38 of the text. The wheel scrolls it.
Line 39 of the text. The wheel scrolls it.
Line 40 of the text. The wheel scrolls it." FontSize="18" IsCustomSize="True" AreaWidth="608" AreaHeight="1208" ><Size X="608" Y="1208" /><Position X="16" Y="1224" /><AnchorPoint ScaleX="0" ScaleY="1" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData></Children></AbstractNodeData>
          <AbstractNodeData Name="closeButton" ctype="ButtonObjectData" TouchEnable="True" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16" UserData="closeCurrentWindow();"><Size X="200" Y="48" /><Position X="512.0" Y="174.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><NormalFileData Type="MarkedSubImage" Path="windows/button.png" Plist="art/sd/windows/windows.plist" /><PressedFileData Type="MarkedSubImage" Path="windows/button-pressed.png" Plist="art/sd/windows/windows.plist" /><DisabledFileData Type="MarkedSubImage" Path="windows/button-disabled.png" Plist="art/sd/windows/windows.plist" /><Children><AbstractNodeData Name="closeButtonLabel" ctype="TextObjectData" LabelText="Close" FontSize="20" ><Position X="100.0" Y="24.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData></Children></AbstractNodeData>
          <AbstractNodeData Name="toolTipBackground" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="420" Y="36" /><Position X="512.0" Y="94.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/inset.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="toolTipText" ctype="TextObjectData" LabelText="" FontSize="16" ><Position X="512.0" Y="94.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>

<GameFile>
  <PropertyGroup Name="message" Type="Node" Version="1" />
  <Content ctype="GameProjectContent">
    <Content>
      <ObjectData Name="message" ctype="NodeObjectData" UserData="{&quot;continueAction&quot;:&quot;closeCurrentWindow();&quot;,&quot;cancelAction&quot;:&quot;closeCurrentWindow();&quot;}">
        <Size X="1024" Y="768" />
        <Children>
          <AbstractNodeData Name="modalShade" ctype="PanelObjectData" TouchEnable="True" ComboBoxIndex="1" BackColorAlpha="140"><Size X="1024" Y="768" /><SingleColor A="255" R="0" G="0" B="0" /></AbstractNodeData>
          <AbstractNodeData Name="windowPanel" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="480" Y="280" /><Position X="512.0" Y="384.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/panel.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="windowTitle" ctype="TextObjectData" LabelText="Message" FontSize="28" ><Position X="512.0" Y="488.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
          <AbstractNodeData Name="windowTextScroll" ctype="ScrollViewObjectData" TouchEnable="True" ScrollDirectionType="Vertical" ClipAble="True" IsBounceEnabled="False"><Size X="400" Y="100" /><Position X="512.0" Y="404.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><InnerNodeSize Width="400" Height="100" /><Children><AbstractNodeData Name="windowText" ctype="TextObjectData" LabelText="A message for the player." FontSize="20" IsCustomSize="True" AreaWidth="400" AreaHeight="100" ><Size X="400" Y="100" /><Position X="0" Y="100" /><AnchorPoint ScaleX="0" ScaleY="1" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData></Children></AbstractNodeData>
          <AbstractNodeData Name="okButton" ctype="ButtonObjectData" TouchEnable="True" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16" UserData="closeCurrentWindow();"><Size X="200" Y="48" /><Position X="512.0" Y="294.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><NormalFileData Type="MarkedSubImage" Path="windows/button.png" Plist="art/sd/windows/windows.plist" /><PressedFileData Type="MarkedSubImage" Path="windows/button-pressed.png" Plist="art/sd/windows/windows.plist" /><DisabledFileData Type="MarkedSubImage" Path="windows/button-disabled.png" Plist="art/sd/windows/windows.plist" /><Children><AbstractNodeData Name="okButtonLabel" ctype="TextObjectData" LabelText="OK" FontSize="20" ><Position X="100.0" Y="24.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData></Children></AbstractNodeData>
          <AbstractNodeData Name="toolTipBackground" ctype="ImageViewObjectData" Scale9Enable="True" Scale9OriginX="8" Scale9OriginY="8" Scale9Width="16" Scale9Height="16"><Size X="420" Y="36" /><Position X="512.0" Y="214.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><FileData Type="MarkedSubImage" Path="windows/inset.png" Plist="art/sd/windows/windows.plist" /></AbstractNodeData>
          <AbstractNodeData Name="toolTipText" ctype="TextObjectData" LabelText="" FontSize="16" ><Position X="512.0" Y="214.0" /><AnchorPoint ScaleX="0.5" ScaleY="0.5" /><CColor A="255" R="240" G="232" B="210" /><FontResource Type="Normal" Path="fonts/DejaVuSans.ttf" /></AbstractNodeData>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
